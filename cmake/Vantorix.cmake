# Helpers shared by every folder's CMakeLists.txt.

# vantorix_library(<target> SOURCES ... [LINKS ...])
# One static library per subsystem folder. Code includes a header by its rooted
# path ("foundation/FileLog.h", "insertion/core/DictationTextRules.h",
# "platform/Clock.h"), and a target sees only its own folder and the folders of
# the targets it links: see vantorix_expose_headers().
function(vantorix_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/include/${target})
    vantorix_expose_headers(${target} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_LINKS})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# vantorix_expose_headers(<target> <folder>)
# Puts the headers of <folder> on <target>'s PUBLIC include path under their
# rooted path, and nothing else: the path relative to the project, without a
# leading "Vantorix/" (Vantorix/audio -> "audio", Vantorix/insertion/core ->
# "insertion/core", platform -> "platform", Voxgauge -> "Voxgauge").
# At configure time ${CMAKE_BINARY_DIR}/include/<target>/<rooted>/ gets a
# symbolic link to each header of the folder and to each subfolder that is not
# a target of its own (platform/memory, platform/linux); a subfolder with its
# own CMakeLists.txt (core/, views/) is left out, so its headers are reached
# only by linking its target. A header added later is picked up when the build
# reconfigures (the folder's listing is a configure dependency).
function(vantorix_expose_headers target folder)
    cmake_path(ABSOLUTE_PATH folder NORMALIZE)
    string(REGEX REPLACE "/$" "" folder "${folder}")
    file(RELATIVE_PATH rooted ${PROJECT_SOURCE_DIR} ${folder})
    string(REGEX REPLACE "^Vantorix/" "" rooted "${rooted}")
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    set(dest ${root}/${rooted})
    file(MAKE_DIRECTORY ${dest})
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
    foreach(entry IN LISTS entries)
        set(path ${folder}/${entry})
        if(IS_DIRECTORY ${path})
            if(EXISTS ${path}/CMakeLists.txt)
                continue()
            endif()
        elseif(NOT entry MATCHES "\\.h$")
            continue()
        endif()
        file(CREATE_LINK ${path} ${dest}/${entry} SYMBOLIC)
    endforeach()
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(NOT root IN_LIST dirs)
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# vantorix_test_suite(<name> LABEL <label> SOURCES ... [LINKS ...] [GUI])
# One test executable per folder. Each source registers its QtTest classes with
# VANTORIX_TEST(Class); the generated main runs them all, or those named on the
# command line (tst_x ClassA ClassB -- <QtTest options>).
function(vantorix_test_suite name)
    cmake_parse_arguments(ARG "GUI" "LABEL;TIMEOUT" "SOURCES;LINKS;ENV;WRAP" ${ARGN})
    set(exe tst_${name})
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${exe}_main.cpp)
    if(ARG_GUI)
        file(WRITE ${main}.in "#include \"support/TestRunner.h\"\nint main(int argc, char **argv) { return testsupport::runGui(argc, argv); }\n")
    else()
        file(WRITE ${main}.in "#include \"support/TestRunner.h\"\nint main(int argc, char **argv) { return testsupport::runCore(argc, argv); }\n")
    endif()
    configure_file(${main}.in ${main} COPYONLY)
    add_executable(${exe} ${main} ${ARG_SOURCES})
    target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE vantorix_testsupport Qt6::Test ${ARG_LINKS})
    if(NOT ARG_LABEL)
        set(ARG_LABEL ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    # One CTest entry per registered class, so a failure names its class and
    # classes of one executable run in parallel. Reconfigures when a source changes.
    set(classes "")
    foreach(src IN LISTS ARG_SOURCES)
        get_filename_component(path ${src} ABSOLUTE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
        file(STRINGS ${path} lines REGEX "^[ \t]*VANTORIX_TEST\\([A-Za-z0-9_]+\\)")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*VANTORIX_TEST\\(([A-Za-z0-9_]+)\\).*" "\\1" cls "${line}")
            list(APPEND classes ${cls})
        endforeach()
    endforeach()
    if(NOT classes)
        message(FATAL_ERROR "${exe}: no VANTORIX_TEST(Class) in its sources")
    endif()
    foreach(cls IN LISTS classes)
        # WRAP: a command the test runs inside (a private desktop, a session bus …).
        add_test(NAME ${name}.${cls} COMMAND ${ARG_WRAP} $<TARGET_FILE:${exe}> ${cls})
        set_tests_properties(${name}.${cls} PROPERTIES
            LABELS ${ARG_LABEL}
            TIMEOUT ${ARG_TIMEOUT}
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANTORIX_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENV}")
    endforeach()
endfunction()

add_library(vantorix_testsupport STATIC ${PROJECT_SOURCE_DIR}/tests/support/TestRunner.cpp)
target_include_directories(vantorix_testsupport PUBLIC ${PROJECT_SOURCE_DIR}/tests)
# Tests write and read their WAV fixtures with libsndfile themselves (the
# program opens it by name, linking it to nothing).
pkg_check_modules(TESTSUPPORT_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
target_link_libraries(vantorix_testsupport PUBLIC PkgConfig::TESTSUPPORT_SNDFILE)
# The platform's memory forms are test doubles: every test may use them, the
# program links none.
target_link_libraries(vantorix_testsupport PUBLIC Qt6::Core Qt6::Widgets Qt6::Test vantorix_platform_memory
    vantorix_platform_desktop_memory vantorix_audioinput_memory vantorix_hotkeygrabber_memory)

# vantorix_use_fast_moc(<folder>)
# moc reads every header that a class's header includes, Qt's own among them,
# to learn their macros: about 2.5 s a header on a build machine, most of a
# clean build's automoc time. No header here defines a macro that moc needs
# (its output for our classes is the same without the include folders), so
# every automoc target under <folder> runs moc through a wrapper that drops
# them, about 0.2 s a header.
get_target_property(VANTORIX_QT_MOC Qt6::moc LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-without-includes.in ${CMAKE_BINARY_DIR}/moc-without-includes
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
function(vantorix_use_fast_moc folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/moc-without-includes)
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        vantorix_use_fast_moc(${subfolder})
    endforeach()
endfunction()

# vantorix_soname_definition(<target> <library> <DEFINE> [HINTS dirs...])
# Defines <DEFINE>="<soname>" for the target's sources: the soname of the
# library the build would link (lib<library>.so), for code that opens it
# with dlopen at its first use instead of linking it.
function(vantorix_soname_definition target library define)
    cmake_parse_arguments(ARG "" "" "HINTS" ${ARGN})
    find_library(VANTORIX_SONAME_${library}_FILE NAMES ${library} HINTS ${ARG_HINTS} REQUIRED)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p "${VANTORIX_SONAME_${library}_FILE}" OUTPUT_VARIABLE headers)
    string(REGEX MATCH "SONAME +([^\n]+)" match "${headers}")
    string(STRIP "${CMAKE_MATCH_1}" soname)
    if(soname STREQUAL "")
        message(FATAL_ERROR "no soname in ${VANTORIX_SONAME_${library}_FILE}")
    endif()
    target_compile_definitions(${target} PRIVATE ${define}="${soname}")
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
endfunction()

# Links the static archives of small libraries into <target> (lib<name>.a for
# each name): a library of a few pages that the program would otherwise map
# at its start as one of its own (each costs the start its mappings and
# relocations), where Debian ships the archive. Their headers are the
# system's; what they need is linked as usual.
function(vantorix_link_archives target)
    foreach(name IN LISTS ARGN)
        find_library(VANTORIX_ARCHIVE_${name} NAMES lib${name}.a REQUIRED)
        target_link_libraries(${target} PRIVATE ${VANTORIX_ARCHIVE_${name}})
    endforeach()
endfunction()

# Precompiled Qt headers, shared. A unity build already reads the Qt headers
# once per batch, so a header precompiled for each target saves little on a
# target of one or two batches and costs its own compile (the build had that
# once, and it lost). Two headers for the whole build instead, each made once
# by a target of its own and reused by every other (REUSE_FROM):
# vantorix_pch_core (Qt Core, Network's requests, QCoro and the standard
# library) and vantorix_pch_widgets (that and Qt Gui and Widgets). GCC uses a
# precompiled header only where every macro defined when it was made is
# defined alike, so the makers link Qt alone and the build defines the rest
# alike everywhere (-pthread, see CMakeLists.txt); a target takes the widgets
# header when it links Qt Widgets (its defines include QT_WIDGETS_LIB), the
# core one otherwise. QtTest stays out: its headers read the test's own
# folders (QT_TESTCASE_SOURCEDIR). -DVANTORIX_PRECOMPILED_HEADERS=OFF builds
# without them; with -DCMAKE_UNITY_BUILD=OFF as well, that is the build that
# shows a file missing an include.
option(VANTORIX_PRECOMPILED_HEADERS "Share two precompiled Qt headers across the build" ON)
set(VANTORIX_PCH_CORE
    <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QHash> <QJsonArray> <QJsonDocument> <QJsonObject> <QList> <QLocale> <QMap> <QMetaObject>
    <QMutex> <QObject> <QPointer> <QProcess> <QRegularExpression> <QScopeGuard> <QSet>
    <QStandardPaths> <QString> <QStringList> <QThread> <QTimer> <QUrl> <QUuid> <QVariantMap>
    <QCoroFuture> <QCoroNetworkReply> <QCoroSignal> <QCoroTask>
    <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest>
    <algorithm> <functional> <memory> <optional> <vector>)
set(VANTORIX_PCH_WIDGETS ${VANTORIX_PCH_CORE}
    <QApplication> <QColor> <QHBoxLayout> <QImage> <QLabel> <QLineEdit> <QMouseEvent>
    <QPainter> <QPainterPath> <QPlainTextEdit> <QPushButton> <QScreen> <QScrollArea>
    <QToolButton> <QVBoxLayout> <QWidget>)

# True in <out> when <target> links <wanted>, directly or through what it links.
function(vantorix_links target wanted out)
    set(seen "")
    set(queue ${target})
    set(found FALSE)
    while(queue)
        list(POP_FRONT queue item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(item MATCHES "^\\$<" OR NOT TARGET ${item} OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
            continue()
        endif()
        if(item STREQUAL wanted)
            set(found TRUE)
            break()
        endif()
        get_target_property(type ${item} TYPE)
        get_target_property(imported ${item} IMPORTED)
        if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(libs ${item} LINK_LIBRARIES)
            if(libs)
                list(APPEND queue ${libs})
            endif()
        endif()
        get_target_property(libs ${item} INTERFACE_LINK_LIBRARIES)
        if(libs)
            list(APPEND queue ${libs})
        endif()
    endwhile()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# vantorix_use_precompiled_headers(<folder>)
# Every static library and executable under <folder> that links Qt Core reuses
# one of the two precompiled headers. A module (a plug-in of hidden symbols) is
# compiled with other flags and keeps to its own headers.
function(vantorix_use_precompiled_headers folder)
    if(NOT VANTORIX_PRECOMPILED_HEADERS)
        return()
    endif()
    if(NOT TARGET vantorix_pch_core)
        file(WRITE ${CMAKE_BINARY_DIR}/pch/pch.cpp.in "// Makes the build's shared precompiled header.\n")
        configure_file(${CMAKE_BINARY_DIR}/pch/pch.cpp.in ${CMAKE_BINARY_DIR}/pch/pch.cpp COPYONLY)
        add_library(vantorix_pch_core STATIC ${CMAKE_BINARY_DIR}/pch/pch.cpp)
        add_library(vantorix_pch_widgets STATIC ${CMAKE_BINARY_DIR}/pch/pch.cpp)
        target_link_libraries(vantorix_pch_core PRIVATE Qt6::Core QCoro6::Core)
        target_link_libraries(vantorix_pch_widgets PRIVATE Qt6::Widgets QCoro6::Core)
        foreach(maker vantorix_pch_core vantorix_pch_widgets)
            # Qt Network's headers without its QT_NETWORK_LIB, which a target
            # that links no network would lack.
            target_include_directories(${maker} PRIVATE
                $<TARGET_PROPERTY:Qt6::Network,INTERFACE_INCLUDE_DIRECTORIES>
                $<TARGET_PROPERTY:QCoro6::Network,INTERFACE_INCLUDE_DIRECTORIES>)
        endforeach()
        target_precompile_headers(vantorix_pch_core PRIVATE ${VANTORIX_PCH_CORE})
        target_precompile_headers(vantorix_pch_widgets PRIVATE ${VANTORIX_PCH_WIDGETS})
        set_target_properties(vantorix_pch_core vantorix_pch_widgets PROPERTIES UNITY_BUILD OFF)
    endif()
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^vantorix_pch_")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.(cpp|cxx|cc)$")
        if(NOT sources)
            continue()
        endif()
        # The sources include their moc output, so automoc's own file is all but
        # empty: reading the precompiled header would be most of its compile.
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            get_target_property(autogen ${target} AUTOGEN_BUILD_DIR)
            if(NOT autogen)
                get_target_property(binary_dir ${target} BINARY_DIR)
                set(autogen ${binary_dir}/${target}_autogen)
            endif()
            set_source_files_properties(${autogen}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
        vantorix_links(${target} Qt6::Widgets widgets)
        if(widgets)
            target_precompile_headers(${target} REUSE_FROM vantorix_pch_widgets)
        else()
            vantorix_links(${target} Qt6::Core core)
            if(core)
                target_precompile_headers(${target} REUSE_FROM vantorix_pch_core)
            endif()
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(subfolder IN LISTS subfolders)
        vantorix_use_precompiled_headers(${subfolder})
    endforeach()
endfunction()
