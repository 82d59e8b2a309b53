#include "agent/views/CornerPlace.h"

#include "agent/views/AgentPanelPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace cornerplace {

void keep(QWidget &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QPoint place = agentplacement::topRight(screen->availableGeometry(), window.size());
    window.move(place);
    // The widget may be in its place already while Qt holds another
    // position for the native window: a move of the widget changes nothing
    // then, so the native window is put there itself.
    if (QWindow *native = window.windowHandle(); native && native->position() != place)
        native->setPosition(place);
}

} // namespace cornerplace
