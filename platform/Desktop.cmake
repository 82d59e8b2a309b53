# The desktop layers: the frontmost application, the focused field of other
# applications (accessibility), synthetic keys and the clipboard. A target of
# their own, so the rest of the platform stays free of X11 and Qt Gui.
pkg_check_modules(DESKTOP_XCB REQUIRED IMPORTED_TARGET xcb xcb-ewmh xcb-icccm)
pkg_check_modules(DESKTOP_X11 REQUIRED IMPORTED_TARGET x11 xtst xi)
pkg_check_modules(DESKTOP_ATSPI REQUIRED IMPORTED_TARGET atspi-2)
find_package(Qt6 REQUIRED COMPONENTS DBus)

vantorix_library(vantorix_platform_desktop
    SOURCES
        FrontmostApplication.cpp
        Accessibility.cpp
        KeySender.cpp
        Pasteboard.cpp
        InputEventMonitor.cpp
        OnDemandInputEventMonitor.cpp
        memory/MemoryFrontmostApplication.cpp
        memory/SimulatedDesktop.cpp
        memory/MemoryAccessibility.cpp
        memory/MemoryKeySender.cpp
        memory/MemoryPasteboard.cpp
        linux/LinuxFrontmostApplication.cpp
        linux/QtPasteboard.cpp
        linux/XTestKeySender.cpp
        linux/LinuxAccessibility.cpp
        linux/XInputConnection.cpp
        linux/XInputEventMonitor.cpp
    LINKS vantorix_platform QCoro6::Core Qt6::Gui)
target_link_libraries(vantorix_platform_desktop PRIVATE PkgConfig::DESKTOP_XCB PkgConfig::DESKTOP_X11
    PkgConfig::DESKTOP_ATSPI Qt6::DBus)
# Xlib's macros (None, Bool, Status …) break Qt headers read after them, so the
# files that include Xlib compile on their own, outside the unity batches.
set_source_files_properties(linux/XTestKeySender.cpp linux/XInputConnection.cpp linux/XInputEventMonitor.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
