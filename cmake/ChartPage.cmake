# The chart page's drawing library comes from the npm registry, pinned by
# assets/chart/package-lock.json. It is installed with "npm ci" into the build
# tree whenever the lock file changes, and its browser bundle is embedded in
# the resources next to the page's own files (no network at run time), with
# the package's licence and notice files beside it.
#
# Without the registry, ZENDRA_CHART_LIBRARY names the library as a file: the
# package archive ("npm pack klinecharts@<version>", a .tgz) or the browser
# bundle klinecharts.min.js inside an unpacked package (its LICENSE and NOTICE
# are taken from the package folder above dist/umd).
#
#     zendra_chart_page_assets(<out-var>)   # absolute paths, with resource aliases set
set(ZENDRA_CHART_LIBRARY "" CACHE FILEPATH
    "The chart library from this file (package .tgz or klinecharts.min.js) instead of npm ci")

# Unpacks or locates the library given as a file. Sets <prefix>_SCRIPT and
# <prefix>_PACKAGE (the package folder holding LICENSE and NOTICE); stops the
# configuration with a clear message when either is missing. Also runs in
# script mode (cmake -P), for the test of this path.
function(zendra_chart_library_from_file file work_dir prefix)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "Chart page: ZENDRA_CHART_LIBRARY ${file} does not exist")
    endif()
    if(file MATCHES "\\.(tgz|tar\\.gz|tar)$")
        file(REMOVE_RECURSE "${work_dir}")
        file(ARCHIVE_EXTRACT INPUT "${file}" DESTINATION "${work_dir}")
        # npm's archives hold the package in "package/".
        set(package "${work_dir}/package")
        set(script "${package}/dist/umd/klinecharts.min.js")
    else()
        set(script "${file}")
        get_filename_component(package "${file}/../../.." ABSOLUTE)
    endif()
    if(NOT EXISTS "${script}")
        message(FATAL_ERROR "Chart page: no dist/umd/klinecharts.min.js in ${file}")
    endif()
    foreach(name LICENSE NOTICE)
        if(NOT EXISTS "${package}/${name}")
            message(FATAL_ERROR "Chart page: the library's ${name} file is missing (looked in ${package})")
        endif()
    endforeach()
    set(${prefix}_SCRIPT "${script}" PARENT_SCOPE)
    set(${prefix}_PACKAGE "${package}" PARENT_SCOPE)
endfunction()

function(zendra_chart_page_assets out_var)
    set(page_dir "${PROJECT_SOURCE_DIR}/assets/chart")
    set(npm_dir "${CMAKE_BINARY_DIR}/chart_page")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${page_dir}/package.json" "${page_dir}/package-lock.json")

    if(ZENDRA_CHART_LIBRARY)
        set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
            "${ZENDRA_CHART_LIBRARY}")
        zendra_chart_library_from_file("${ZENDRA_CHART_LIBRARY}" "${npm_dir}/from_file" CHART)
        set(library "${CHART_SCRIPT}")
        set(package "${CHART_PACKAGE}")
        message(STATUS "Chart page: the library from ${ZENDRA_CHART_LIBRARY}")
    else()
        set(package "${npm_dir}/node_modules/klinecharts")
        set(library "${package}/dist/umd/klinecharts.min.js")
        set(installed_lock "${npm_dir}/package-lock.json")
        set(need_install TRUE)
        if(EXISTS "${library}" AND EXISTS "${installed_lock}")
            file(SHA256 "${page_dir}/package-lock.json" wanted)
            file(SHA256 "${installed_lock}" have)
            if(wanted STREQUAL have)
                set(need_install FALSE)
            endif()
        endif()
        if(need_install)
            find_program(NPM_EXECUTABLE npm REQUIRED)
            file(MAKE_DIRECTORY "${npm_dir}")
            file(COPY "${page_dir}/package.json" "${page_dir}/package-lock.json" DESTINATION "${npm_dir}")
            message(STATUS "Chart page: npm ci in ${npm_dir}")
            execute_process(
                COMMAND "${NPM_EXECUTABLE}" ci --ignore-scripts --no-audit --no-fund
                WORKING_DIRECTORY "${npm_dir}"
                RESULT_VARIABLE npm_result)
            if(NOT npm_result EQUAL 0 OR NOT EXISTS "${library}")
                message(FATAL_ERROR "Chart page: npm ci failed (${npm_result}); the chart library is missing "
                                    "(or configure with -DZENDRA_CHART_LIBRARY=<klinecharts .tgz>)")
            endif()
        endif()
    endif()

    file(GLOB page_files CONFIGURE_DEPENDS "${page_dir}/*.html" "${page_dir}/*.js" "${page_dir}/*.css")
    set(assets)
    foreach(file IN LISTS page_files)
        get_filename_component(name "${file}" NAME)
        set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "assets/chart/${name}")
        list(APPEND assets "${file}")
    endforeach()
    set_source_files_properties("${library}" PROPERTIES QT_RESOURCE_ALIAS "assets/chart/klinecharts.min.js")
    list(APPEND assets "${library}")
    # The library's licence, its notice and the licences of code it carries.
    file(GLOB notices "${package}/LICENSE" "${package}/NOTICE" "${package}/licenses/*")
    foreach(file IN LISTS notices)
        file(RELATIVE_PATH name "${package}" "${file}")
        set_source_files_properties("${file}" PROPERTIES QT_RESOURCE_ALIAS "assets/chart/klinecharts/${name}")
        list(APPEND assets "${file}")
    endforeach()
    set(${out_var} "${assets}" PARENT_SCOPE)
    # The package folder, for the test that packs it as an archive.
    set(ZENDRA_CHART_PACKAGE "${package}" CACHE INTERNAL "The chart library's package folder")
endfunction()
