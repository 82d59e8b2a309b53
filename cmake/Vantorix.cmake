# Helpers shared by every folder's CMakeLists.txt.
#
# No precompiled headers: measured on 2 cores, a target's precompiled header
# (about 160 MB, mapped by every compile) cost more than it saved.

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
