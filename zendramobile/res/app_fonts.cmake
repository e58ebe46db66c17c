# The application's font faces come from Debian's font packages (fonts-roboto,
# fonts-inter, fonts-noto-core, fonts-noto-cjk, installed by scripts/setup) at
# build time; no font binary lives in the repository. The files are copied into
# the build folder and compiled into zendra_app as the resource "zendra_fonts"
# under ":/assets/fonts/". AppFonts::registerApplicationFonts() registers them.
#
# The two-pass ("big") resource compiler is used because the CJK collection
# alone is about 19 MB: compiling it as a generated C++ array takes more than a
# minute, the two-pass form takes well under a second.

get_target_property(_zendra_app_type zendra_app TYPE)
if(_zendra_app_type STREQUAL "INTERFACE_LIBRARY")
    return()
endif()

set(ZENDRA_FONT_SEARCH_ROOTS /usr/share/fonts /usr/local/share/fonts)

# file name | folders below the search roots where Debian puts it, comma-separated
set(ZENDRA_FONT_FILES
    "Roboto-Regular.ttf|truetype/roboto/unhinted/RobotoTTF,truetype/roboto/hinted,truetype/roboto"
    "Roboto-Medium.ttf|truetype/roboto/unhinted/RobotoTTF,truetype/roboto/hinted,truetype/roboto"
    "Roboto-Bold.ttf|truetype/roboto/unhinted/RobotoTTF,truetype/roboto/hinted,truetype/roboto"
    "Inter-Regular.otf|opentype/inter"
    "Inter-Medium.otf|opentype/inter"
    "NotoSans-Regular.ttf|truetype/noto"
    "NotoSans-Bold.ttf|truetype/noto"
    "NotoSansThai-Regular.ttf|truetype/noto"
    "NotoSansArabic-Regular.ttf|truetype/noto"
    "NotoSansCJK-Regular.ttc|opentype/noto")

set(_zendra_font_dir "${CMAKE_BINARY_DIR}/fonts")
set(_zendra_font_qrc_entries "")
foreach(entry IN LISTS ZENDRA_FONT_FILES)
    string(REPLACE "," ";" entry "${entry}")
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 font_name)
    list(SUBLIST parts 1 -1 font_suffixes)
    string(MAKE_C_IDENTIFIER "ZENDRA_FONT_${font_name}" font_var)
    find_file(${font_var} NAMES "${font_name}" PATHS ${ZENDRA_FONT_SEARCH_ROOTS}
        PATH_SUFFIXES ${font_suffixes} NO_DEFAULT_PATH)
    if(NOT ${font_var})
        message(WARNING "Font ${font_name} not found; run scripts/setup. Text falls back to system fonts.")
        continue()
    endif()
    configure_file("${${font_var}}" "${_zendra_font_dir}/${font_name}" COPYONLY)
    string(APPEND _zendra_font_qrc_entries
        "    <file alias=\"${font_name}\">${_zendra_font_dir}/${font_name}</file>\n")
endforeach()

if(_zendra_font_qrc_entries)
    set(_zendra_font_qrc "${CMAKE_CURRENT_BINARY_DIR}/zendra_fonts.qrc")
    file(CONFIGURE OUTPUT "${_zendra_font_qrc}" CONTENT
        "<RCC>\n  <qresource prefix=\"/assets/fonts\">\n${_zendra_font_qrc_entries}  </qresource>\n</RCC>\n")
    # Font files are compressed already; rcc compression only costs time.
    qt6_add_big_resources(_zendra_font_objects "${_zendra_font_qrc}" OPTIONS --no-compress)
    target_sources(zendra_app PRIVATE ${_zendra_font_objects})
    target_compile_definitions(zendra_app PRIVATE ZENDRA_HAS_FONT_RESOURCE=1)
endif()
