# System-wide keys: the interface, the memory implementation and the X11 one
# (key grabs, XInput2 raw events, XKB state). Only the hot-key users link X.
pkg_check_modules(HOTKEY_XCB REQUIRED IMPORTED_TARGET xcb xcb-xinput xcb-xkb xcb-keysyms)
vantorix_library(vantorix_hotkeygrabber
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/HotkeyGrabber.h
        ${CMAKE_CURRENT_SOURCE_DIR}/HotkeyGrabber.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/memory/MemoryHotkeyGrabber.h
        ${CMAKE_CURRENT_SOURCE_DIR}/memory/MemoryHotkeyGrabber.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/linux/X11KeyTable.h
        ${CMAKE_CURRENT_SOURCE_DIR}/linux/X11KeyTable.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/linux/LinuxHotkeyGrabber.h
        ${CMAKE_CURRENT_SOURCE_DIR}/linux/LinuxHotkeyGrabber.cpp
    LINKS vantorix_platform)
target_link_libraries(vantorix_hotkeygrabber PRIVATE PkgConfig::HOTKEY_XCB)
