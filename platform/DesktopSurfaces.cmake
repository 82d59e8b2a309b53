# Screens and haptics (interfaces and memory implementations) belong to the
# platform library itself; the window-system side (Qt Gui screens, X11 shapes
# and window properties) joins the desktop layers' target (Desktop.cmake) so
# that logic targets and their tests stay free of a display.
target_sources(vantorix_platform PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/ScreenProvider.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/memory/MemoryScreenProvider.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/OnDemandEventMonitorSource.cpp)

pkg_check_modules(DESKTOP_XCB_SHAPE REQUIRED IMPORTED_TARGET xcb-shape)
pkg_check_modules(DESKTOP_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_sources(vantorix_platform_desktop PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/WindowSurfaces.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/linux/X11WindowSurfaces.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/linux/QtScreenProvider.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/linux/GnomeMotionPreference.cpp)
target_link_libraries(vantorix_platform_desktop PRIVATE PkgConfig::DESKTOP_XCB_SHAPE PkgConfig::DESKTOP_GIO)

# Global pointer monitors (other applications' clicks), over XInput 2.
target_sources(vantorix_platform_desktop PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/EventMonitorSource.h
    ${CMAKE_CURRENT_SOURCE_DIR}/memory/MemoryEventMonitorSource.h
    ${CMAKE_CURRENT_SOURCE_DIR}/linux/XInputEventMonitorSource.cpp)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/linux/XInputEventMonitorSource.cpp
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON) # includes Xlib (see Desktop.cmake)
