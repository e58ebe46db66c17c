# Precompiled headers. Most of a compile here is reading Qt's headers (a test
# source includes <QtTest>, which takes in the whole of QtCore), so each family
# of targets that shares compile definitions reads them once, in one header
# compiled ahead, and every source of the family loads it:
#
#   core     zendra_core, zendra_mds, zendra_ams and the fuzz harnesses (no widgets)
#   widgets  zendra_ui and every layer above it
#   tests    one for the test programs without widgets, one for those with
#
# Clang refuses a precompiled header whose macros differ from the command
# line's, so each family's header is made by a small target of its own that
# links what the family shares and nothing that defines a macro per target
# (QtTest's QT_TESTCASE_BUILDDIR and _SOURCEDIR are per folder). A macro the
# command line adds (a target's own definitions) is taken as it is.
#
# ccache caches the sources that load a precompiled header when the header
# carries no time stamp (-fno-pch-timestamp, below) and its sloppiness allows
# pch_defines and time_macros (scripts/build sets it).
option(ZENDRA_PCH "Precompile the Qt headers each family of targets shares" ON)

set(ZENDRA_PCH_CORE_HEADERS
    <algorithm> <functional> <memory> <optional> <utility> <variant> <vector>
    <QtCore/QByteArray> <QtCore/QByteArrayView> <QtCore/QCoreApplication> <QtCore/QDateTime> <QtCore/QDir>
    <QtCore/QFile> <QtCore/QHash> <QtCore/QList> <QtCore/QMap> <QtCore/QObject> <QtCore/QPointer>
    <QtCore/QRegularExpression> <QtCore/QSet> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
    <QtCore/QUrl> <QtCore/QVariant> <QtCore/QVariantMap>
    <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply> <QtNetwork/QSslConfiguration>
    <qcoro/qcorotask.h>)
set(ZENDRA_PCH_WIDGETS_HEADERS
    <QtGui/QColor> <QtGui/QFontMetricsF> <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter>
    <QtGui/QPainterPath> <QtWidgets/QApplication> <QtWidgets/QHBoxLayout> <QtWidgets/QLabel>
    <QtWidgets/QLineEdit> <QtWidgets/QScrollArea> <QtWidgets/QScrollBar> <QtWidgets/QVBoxLayout>
    <QtWidgets/QWidget>)
set(ZENDRA_PCH_TEST_HEADERS <QtTest/QtTest> <QtTest/QSignalSpy>)

set(ZENDRA_PCH_DIR "${CMAKE_CURRENT_LIST_DIR}/pch")

if(ZENDRA_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without it the header records when it was made, and no compile that
    # loads it is ever found in ccache again.
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# The target that makes the family's header: a library of one source with
# the link items, definitions and include folders of `like` (a target of
# the family; its own libraries taken in too, for `expand`), without linking
# it, so that the family's targets can load the header without a cycle.
function(zendra_pch_family name)
    cmake_parse_arguments(P "" "" "LIKE;EXPAND;LINKS;DEFINITIONS;HEADERS" ${ARGN})
    set(links)
    set(definitions ${P_DEFINITIONS})
    set(includes)
    foreach(like IN LISTS P_LIKE)
        get_target_property(items ${like} INTERFACE_LINK_LIBRARIES)
        foreach(item IN LISTS items)
            if(item IN_LIST P_EXPAND)
                get_target_property(inner ${item} INTERFACE_LINK_LIBRARIES)
                list(APPEND links ${inner})
                get_target_property(inner ${item} INTERFACE_COMPILE_DEFINITIONS)
                if(inner)
                    list(APPEND definitions ${inner})
                endif()
            elseif(item)
                list(APPEND links ${item})
            endif()
        endforeach()
        get_target_property(items ${like} INTERFACE_COMPILE_DEFINITIONS)
        if(items)
            list(APPEND definitions ${items})
        endif()
    endforeach()
    list(APPEND links ${P_LINKS})
    list(REMOVE_DUPLICATES links)
    add_library(${name} STATIC "${ZENDRA_PCH_DIR}/pch_family.cpp")
    target_link_libraries(${name} PRIVATE ${links})
    target_compile_definitions(${name} PRIVATE ${definitions})
    target_precompile_headers(${name} PRIVATE ${P_HEADERS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF EXCLUDE_FROM_ALL ON)
endfunction()

# What `target` links, through every library it links: sets
# <out>_WIDGETS, <out>_TEST and <out>_CORE.
function(zendra_link_closure target out)
    set(seen)
    set(queue ${target})
    set(widgets FALSE)
    set(test FALSE)
    set(core FALSE)
    while(queue)
        list(POP_FRONT queue current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
            continue()
        endif()
        if(current MATCHES "^Qt6?::Widgets$|^Qt6::WidgetsPrivate$")
            set(widgets TRUE)
        elseif(current MATCHES "^Qt6?::Test$")
            set(test TRUE)
        elseif(current STREQUAL "zendra_core")
            set(core TRUE)
        endif()
        get_target_property(imported ${current} IMPORTED)
        if(imported AND NOT current MATCHES "^Qt6?::")
            continue()
        endif()
        get_target_property(type ${current} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT imported)
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(NOT link MATCHES "^\\$<")
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    set(${out}_WIDGETS ${widgets} PARENT_SCOPE)
    set(${out}_TEST ${test} PARENT_SCOPE)
    set(${out}_CORE ${core} PARENT_SCOPE)
endfunction()

function(zendra_targets_below dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        zendra_targets_below("${sub}" below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Once every target is made: the four families' headers, and each target of
# the project that compiles C++ and links the core loads its family's.
function(zendra_apply_pch)
    if(NOT ZENDRA_PCH)
        return()
    endif()
    set(qt_test_includes "$<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>")
    zendra_pch_family(zendra_pch_core LIKE zendra_core HEADERS ${ZENDRA_PCH_CORE_HEADERS})
    zendra_pch_family(zendra_pch_widgets LIKE zendra_core zendra_ui EXPAND zendra_core
        HEADERS ${ZENDRA_PCH_CORE_HEADERS} ${ZENDRA_PCH_WIDGETS_HEADERS})
    set(families zendra_pch_core zendra_pch_widgets)
    if(TARGET Qt6::Test)
        zendra_pch_family(zendra_pch_tests LIKE zendra_core DEFINITIONS QT_TESTLIB_LIB
            HEADERS ${ZENDRA_PCH_CORE_HEADERS} ${ZENDRA_PCH_TEST_HEADERS})
        target_include_directories(zendra_pch_tests PRIVATE ${qt_test_includes})
        zendra_pch_family(zendra_pch_widget_tests LIKE zendra_core zendra_ui EXPAND zendra_core
            DEFINITIONS QT_TESTLIB_LIB
            HEADERS ${ZENDRA_PCH_CORE_HEADERS} ${ZENDRA_PCH_WIDGETS_HEADERS} ${ZENDRA_PCH_TEST_HEADERS})
        target_include_directories(zendra_pch_widget_tests PRIVATE ${qt_test_includes})
        list(APPEND families zendra_pch_tests zendra_pch_widget_tests)
    endif()
    zendra_targets_below("${PROJECT_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        if(target IN_LIST families)
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|OBJECT_LIBRARY)$")
            continue()
        endif()
        zendra_link_closure(${target} links)
        if(NOT links_CORE)
            continue()
        endif()
        if(links_TEST AND TARGET zendra_pch_tests)
            if(links_WIDGETS)
                zendra_use_pch(${target} zendra_pch_widget_tests)
            else()
                zendra_use_pch(${target} zendra_pch_tests)
            endif()
        elseif(links_WIDGETS)
            zendra_use_pch(${target} zendra_pch_widgets)
        else()
            zendra_use_pch(${target} zendra_pch_core)
        endif()
    endforeach()
endfunction()

# Every source of `target` loads the header of `family`.
function(zendra_use_pch target family)
    if(ZENDRA_PCH AND TARGET ${family})
        target_precompile_headers(${target} REUSE_FROM ${family})
    endif()
endfunction()
