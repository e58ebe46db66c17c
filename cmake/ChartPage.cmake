# The chart page's drawing library comes from the npm registry, pinned by
# assets/chart/package-lock.json. It is installed with "npm ci" into the build
# tree whenever the lock file changes, and its browser bundle is embedded in
# the resources next to the page's own files (no network at run time).
#
#     zendra_chart_page_assets(<out-var>)   # absolute paths, with resource aliases set
function(zendra_chart_page_assets out_var)
    set(page_dir "${PROJECT_SOURCE_DIR}/assets/chart")
    set(npm_dir "${CMAKE_BINARY_DIR}/chart_page")
    set(library "${npm_dir}/node_modules/klinecharts/dist/umd/klinecharts.min.js")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${page_dir}/package.json" "${page_dir}/package-lock.json")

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
            message(FATAL_ERROR "Chart page: npm ci failed (${npm_result}); the chart library is missing")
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
    set(${out_var} "${assets}" PARENT_SCOPE)
endfunction()
