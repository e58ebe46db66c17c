cmake_minimum_required(VERSION 3.25)
# cmake -DBUILD=<build tree> -DPREFIX=<empty folder> -P check_desktop_validators.cmake
# Installs into PREFIX and runs the desktop's own validators on the installed
# desktop entry and software-centre record. Skipped (the SKIP line) where the
# validators are not installed: scripts/setup installs desktop-file-utils and
# appstream.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
find_program(APPSTREAMCLI appstreamcli)
if(NOT DESKTOP_FILE_VALIDATE OR NOT APPSTREAMCLI)
    message("SKIP: desktop-file-validate (desktop-file-utils) or appstreamcli (appstream) is not installed; "
            "bash scripts/setup installs them")
    return()
endif()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed (${result}):\n${out}\n${err}")
endif()
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${PREFIX}/share/applications/zendra.desktop"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: exit ${result}\n${out}${err}")
endif()
file(GLOB metainfo "${PREFIX}/share/metainfo/*.metainfo.xml")
list(LENGTH metainfo count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "share/metainfo holds ${count} records: ${metainfo}")
endif()
execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net "${metainfo}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: exit ${result}\n${out}${err}")
endif()
# The installed tree as a whole: the record's launchable names an installed entry.
execute_process(COMMAND "${APPSTREAMCLI}" validate-tree --no-net "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree: exit ${result}\n${out}${err}")
endif()
message(STATUS "the desktop entry and ${metainfo} validate")
file(REMOVE_RECURSE "${PREFIX}")
