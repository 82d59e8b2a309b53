#pragma once
// Keeps an agent panel 20 px inside the top right of the screen's work area
// (agentplacement::topRight): the widget and its native window alike.
//
// A panel's native window can be made before the panel knows its place (at
// its first polish, at the top left) and be resized there; the window
// system's notices of those early configures may reach Qt after the panel
// was moved and shown, and Qt then takes the top left back as the native
// window's position while the widget keeps its own. The next resize of the
// shown panel sent it to the top left: seen on a loaded machine with the
// agent overlay, whose card grows with its answer. So a panel takes its
// place before its native window is made, and again before each resize, the
// native window's position included when Qt's idea of it differs.

class QWidget;

namespace cornerplace {
// Moves the window to its corner of the primary screen's work area for its
// width, and its native window there too when that is elsewhere.
void keep(QWidget &window);
} // namespace cornerplace
