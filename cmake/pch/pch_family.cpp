// The source of the targets that only make a precompiled header (cmake/ZendraPch.cmake).
