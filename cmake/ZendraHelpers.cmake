# Collects every source below the given folders (relative to the calling
# CMakeLists) so that adding a file never needs an edit here.
function(zendra_collect_sources out)
    set(result)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
            "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
        list(APPEND result ${found})
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# One QtTest executable per area, registered with CTest.
#   zendra_add_test(tst_name SOURCES a.cpp b.cpp LIBS zendra_core [ENV K=V ...])
function(zendra_add_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test zendra_test_support ${T_LIBS})
    if(TARGET zendra_test_exit)
        target_link_libraries(${name} PRIVATE zendra_test_exit)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;${T_ENV}"
        TIMEOUT 300)
endfunction()

# A library of the collected sources; a layer that has no sources yet is an
# interface library so the layers above can already link it.
function(zendra_add_library name)
    cmake_parse_arguments(L "" "" "SOURCES" ${ARGN})
    if(L_SOURCES)
        add_library(${name} STATIC ${L_SOURCES})
        set(${name}_SCOPE PUBLIC PARENT_SCOPE)
    else()
        add_library(${name} INTERFACE)
        set(${name}_SCOPE INTERFACE PARENT_SCOPE)
    endif()
endfunction()

# One library of the application's folder graph: the sources of its folders,
# linked to the libraries of the folders it may include (the README's layout
# table).
#   zendra_add_layer(zendra_books DIRS business/books LINKS zendra_place_orders zendra_chart)
function(zendra_add_layer name)
    cmake_parse_arguments(L "" "" "DIRS;LINKS" ${ARGN})
    zendra_collect_sources(sources ${L_DIRS})
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${L_LINKS})
endfunction()
