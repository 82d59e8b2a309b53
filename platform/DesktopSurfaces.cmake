# Screens and haptics (interfaces and memory implementations) belong to the
# platform library itself; the window-system side (Qt Gui, xcb) is its own target
# so that logic targets and their tests stay free of a display.
target_sources(vantorix_platform PRIVATE
    ${CMAKE_CURRENT_SOURCE_DIR}/ScreenProvider.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/memory/MemoryScreenProvider.cpp)

# The window-system side: Qt Gui screens and X11 shapes and properties.
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui)
pkg_check_modules(DESKTOP_XCB REQUIRED IMPORTED_TARGET xcb xcb-shape)
vantorix_library(vantorix_platform_desktop
    SOURCES
        ${CMAKE_CURRENT_SOURCE_DIR}/WindowSurfaces.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/linux/X11WindowSurfaces.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/linux/QtScreenProvider.cpp
    LINKS vantorix_platform Qt6::Gui)
target_link_libraries(vantorix_platform_desktop PRIVATE PkgConfig::DESKTOP_XCB)
