# The desktop layers' tests, and the field helper application that desktop
# tests run as "another application" under Xvfb.
add_executable(vantorix_field_helper ${PROJECT_SOURCE_DIR}/tests/support/FieldHelper.cpp)
target_link_libraries(vantorix_field_helper PRIVATE Qt6::Widgets)

vantorix_test_suite(platform_desktop LABEL platform GUI
    SOURCES tst_FrontmostApplication.cpp tst_XInputEventMonitor.cpp tst_OnDemandInputEventMonitor.cpp
    LINKS vantorix_platform_desktop Qt6::Widgets
    ENV "VANTORIX_FIELD_HELPER=$<TARGET_FILE:vantorix_field_helper>")
add_dependencies(tst_platform_desktop vantorix_field_helper)

# The same tests on a virtual X server (-noreset: one test's connection must
# not meet the reset that follows the previous test's last disconnection).
add_test(NAME platform_desktop_x11
    COMMAND xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" $<TARGET_FILE:tst_platform_desktop>)
set_tests_properties(platform_desktop_x11 PROPERTIES
    LABELS platform
    TIMEOUT 120
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;VANTORIX_FIELD_HELPER=$<TARGET_FILE:vantorix_field_helper>")
