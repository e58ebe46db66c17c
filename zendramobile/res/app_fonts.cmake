# The application's font faces come from Debian's font packages (fonts-roboto,
# fonts-inter, fonts-noto-core, fonts-noto-cjk, installed by scripts/setup) at
# build time; no font binary lives in the repository. The files are copied into
# the build folder and compiled into zendra_ui as the resource "zendra_fonts"
# under ":/assets/fonts/". AppFonts::registerApplicationFonts() registers them.
#
# The two-pass ("big") resource compiler is used because the CJK collection
# alone is about 19 MB: compiling it as a generated C++ array takes more than a
# minute, the two-pass form takes well under a second.

get_target_property(_zendra_app_type zendra_ui TYPE)
if(_zendra_app_type STREQUAL "INTERFACE_LIBRARY")
    return()
endif()

set(ZENDRA_FONT_SEARCH_ROOTS /usr/share/fonts /usr/local/share/fonts)

# file name | family the application draws it under ("-": a collection, kept
# as shipped) | folders below the search roots where Debian puts it, comma-separated.
# The families are those of AppFonts (app_fonts.h). Single fonts are given
# their family here, at build time (zendra_font_rename), so the program
# registers the compiled-in bytes as they stand: no renamed copy in memory,
# and only the parts of a face that are drawn are ever read.
set(ZENDRA_FONT_FILES
    "Roboto-Regular.ttf|Roboto_Regular|truetype/roboto/unhinted/RobotoTTF,truetype/roboto/hinted,truetype/roboto"
    "Roboto-Medium.ttf|Roboto_Medium|truetype/roboto/unhinted/RobotoTTF,truetype/roboto/hinted,truetype/roboto"
    "Roboto-Bold.ttf|Roboto_Bold|truetype/roboto/unhinted/RobotoTTF,truetype/roboto/hinted,truetype/roboto"
    "Inter-Regular.otf|Inter_Regular|opentype/inter"
    "Inter-Medium.otf|Inter_Medium|opentype/inter"
    "NotoSans-Regular.ttf|Trebuchet_MS|truetype/noto"
    "NotoSans-Bold.ttf|Trebuchet_MS_Bold|truetype/noto"
    "NotoSansThai-Regular.ttf|Noto_Sans_Thai_Regular|truetype/noto"
    "NotoSansArabic-Regular.ttf|Noto_Sans_Arabic_Regular|truetype/noto"
    "NotoSansCJK-Regular.ttc|-|opentype/noto")

add_executable(zendra_font_rename
    "${PROJECT_SOURCE_DIR}/tools/font_rename/font_rename.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/res/font_family_renamer.cpp")
target_include_directories(zendra_font_rename PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(zendra_font_rename PRIVATE Qt6::Core)

set(_zendra_font_dir "${CMAKE_BINARY_DIR}/fonts")
set(_zendra_font_qrc_entries "")
foreach(entry IN LISTS ZENDRA_FONT_FILES)
    string(REPLACE "," ";" entry "${entry}")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 font_name)
    list(GET parts 1 font_family)
    list(SUBLIST parts 2 -1 font_suffixes)
    string(MAKE_C_IDENTIFIER "ZENDRA_FONT_${font_name}" font_var)
    find_file(${font_var} NAMES "${font_name}" PATHS ${ZENDRA_FONT_SEARCH_ROOTS}
        PATH_SUFFIXES ${font_suffixes} NO_DEFAULT_PATH)
    if(NOT ${font_var})
        message(WARNING "Font ${font_name} not found; run scripts/setup. Text falls back to system fonts.")
        continue()
    endif()
    if(font_family STREQUAL "-")
        configure_file("${${font_var}}" "${_zendra_font_dir}/${font_name}" COPYONLY)
    else()
        add_custom_command(OUTPUT "${_zendra_font_dir}/${font_name}"
            COMMAND zendra_font_rename "${${font_var}}" "${_zendra_font_dir}/${font_name}" "${font_family}"
            DEPENDS zendra_font_rename "${${font_var}}"
            COMMENT "Naming ${font_name} ${font_family}"
            VERBATIM)
    endif()
    string(APPEND _zendra_font_qrc_entries
        "    <file alias=\"${font_name}\">${_zendra_font_dir}/${font_name}</file>\n")
endforeach()

if(_zendra_font_qrc_entries)
    set(_zendra_font_qrc "${CMAKE_CURRENT_BINARY_DIR}/zendra_fonts.qrc")
    file(CONFIGURE OUTPUT "${_zendra_font_qrc}" CONTENT
        "<RCC>\n  <qresource prefix=\"/assets/fonts\">\n${_zendra_font_qrc_entries}  </qresource>\n</RCC>\n")
    # Font files are compressed already; rcc compression only costs time.
    qt6_add_big_resources(_zendra_font_objects "${_zendra_font_qrc}" OPTIONS --no-compress)
    target_sources(zendra_ui PRIVATE ${_zendra_font_objects})
    target_compile_definitions(zendra_ui PRIVATE ZENDRA_HAS_FONT_RESOURCE=1)
endif()
