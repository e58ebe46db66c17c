cmake_minimum_required(VERSION 3.25)
# cmake -DSOURCE=<tree> -DWORK=<empty folder> -DPACKAGE=<unpacked klinecharts package> -P check_terminal_only.cmake
# Configures a terminal-only tree without npm, the chart library given as a
# package archive, and checks what the terminal would be built from: the
# library with its licence and notice, and no simulated broker, tests, Qt
# HttpServer or Qt WebSockets.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/pack")
file(COPY "${PACKAGE}/" DESTINATION "${WORK}/pack/package")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${WORK}/klinecharts.tgz" package
                WORKING_DIRECTORY "${WORK}/pack" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot pack the chart library")
endif()

# No npm on the path: the configuration must not need it.
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env PATH=/usr/bin:/bin
            "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}/build" -G Ninja -DZENDRA_BUILD_SIM_AND_TESTS=OFF
            "-DZENDRA_CHART_LIBRARY=${WORK}/klinecharts.tgz" -DNPM_EXECUTABLE=NPM_EXECUTABLE-NOTFOUND
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "terminal-only configuration failed:\n${out}\n${err}")
endif()
file(GLOB_RECURSE qrc_files "${WORK}/build/zendramobile/*zendra_chart_page*.qrc")
if(NOT qrc_files)
    message(FATAL_ERROR "no resource list of the chart page in ${WORK}/build")
endif()
list(GET qrc_files 0 qrc)
file(READ "${qrc}" resources)
foreach(alias assets/chart/klinecharts.min.js assets/chart/klinecharts/LICENSE assets/chart/klinecharts/NOTICE)
    if(NOT resources MATCHES "alias=\"${alias}\"")
        message(FATAL_ERROR "the chart page's resources lack ${alias}:\n${resources}")
    endif()
endforeach()
file(READ "${WORK}/build/build.ninja" ninja)
foreach(absent sim_broker_server tst_ libQt6HttpServer libQt6WebSockets QCoro6WebSockets xlsxwriter)
    if(ninja MATCHES "${absent}")
        message(FATAL_ERROR "the terminal-only build still names ${absent}")
    endif()
endforeach()
message(STATUS "terminal-only configuration: the chart library from the archive, no simulator or tests")
file(REMOVE_RECURSE "${WORK}")
