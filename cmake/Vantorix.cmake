# Helpers shared by every folder's CMakeLists.txt.
#
# No precompiled headers: measured on 2 cores, a target's precompiled header
# (about 160 MB, mapped by every compile) cost more than it saved.

# vantorix_library(<target> SOURCES ... [LINKS ...])
# One static library per subsystem folder; the folder's parent is on the include
# path so code includes "foundation/FileLog.h", "api/APIService.h" and so on.
function(vantorix_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC
        ${CMAKE_CURRENT_SOURCE_DIR}/..
        ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC Qt6::Core ${ARG_LINKS})
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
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
target_link_libraries(vantorix_testsupport PUBLIC Qt6::Core Qt6::Widgets Qt6::Test)
