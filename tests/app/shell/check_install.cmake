cmake_minimum_required(VERSION 3.25)
# cmake -DBUILD=<build tree> -DPREFIX=<empty folder> -DSOURCE=<source tree> -P check_install.cmake
# Installs into PREFIX and checks that the files a desktop needs are where
# Debian's desktops look for them.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed (${result}):\n${out}\n${err}")
endif()
set(expected
    bin/zendra
    lib/zendra/libzendra_chart_web.so
    share/applications/zendra.desktop
    share/icons/hicolor/scalable/apps/zendra.svg)
foreach(size 16 24 32 48 64 128 256 512)
    list(APPEND expected "share/icons/hicolor/${size}x${size}/apps/zendra.png")
endforeach()
# The software centre's record, named after its reverse-domain id.
file(GLOB metainfo RELATIVE "${PREFIX}" "${PREFIX}/share/metainfo/*.metainfo.xml")
if(NOT metainfo MATCHES "^share/metainfo/[a-z0-9_]+\\.[a-z0-9_.]+\\.metainfo\\.xml$")
    message(FATAL_ERROR "install: no share/metainfo/<id>.metainfo.xml (${metainfo}); installed:\n${out}")
endif()
list(APPEND expected "${metainfo}")
foreach(path IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "install: ${path} is missing; installed:\n${out}")
    endif()
endforeach()
# A PNG of the size its folder names.
file(READ "${PREFIX}/share/icons/hicolor/48x48/apps/zendra.png" header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 16 dimensions)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT dimensions STREQUAL "0000003000000030")
    message(FATAL_ERROR "install: 48x48/apps/zendra.png is no 48x48 PNG (${header})")
endif()
file(STRINGS "${PREFIX}/share/applications/zendra.desktop" entry ENCODING UTF-8)
# The launcher shows the window's name: the shipped white-label record's,
# with its names in other languages.
file(READ "${SOURCE}/assets/json/white_label.json" white_label)
string(JSON record GET "${white_label}" RECORDS 0)
string(JSON app_name GET "${record}" wl_app_name)
string(JSON chinese_name GET "${record}" zh_CN wl_app_name)
file(READ "${PREFIX}/${metainfo}" metainfo_text)
foreach(part "<name>${app_name}</name>" "<name xml:lang=\"zh-CN\">${chinese_name}</name>"
        "<launchable type=\"desktop-id\">zendra.desktop</launchable>" "<release version=\"")
    string(FIND "${metainfo_text}" "${part}" at)
    if(at LESS 0)
        message(FATAL_ERROR "install: ${metainfo} has no ${part}")
    endif()
endforeach()
foreach(line "Exec=zendra" "Icon=zendra" "Type=Application" "Name=${app_name}" "Name[zh_CN]=${chinese_name}")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "install: zendra.desktop has no ${line}")
    endif()
endforeach()
# Only the terminal and its chart module: neither the simulated broker nor
# the tests are installed.
file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
    message(FATAL_ERROR "install: unexpected files:\n${installed}")
endif()
message(STATUS "installed:\n${installed}")
file(REMOVE_RECURSE "${PREFIX}")
