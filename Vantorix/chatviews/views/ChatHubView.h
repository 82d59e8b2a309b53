#pragma once
// The Chat Hub window's content: a sidebar of the user's contexts beside the
// conversation, with a close action that hides the window. Conversations are
// not part of this build; the hub says so. Dragging its background moves the
// window. The sidebar's width is the stored "chatHub.sidebarWidth" (300 by
// default, between 220 and 520).

#include <QWidget>
#include <functional>

class UserDefaults;
class WindowSurfaces;

class ChatHubView : public QWidget {
    Q_OBJECT
public:
    // surfaces: hands background drags to the window manager; none: the window follows the pointer.
    ChatHubView(UserDefaults &defaults, std::function<void()> onClose, WindowSurfaces *surfaces = nullptr,
                QWidget *parent = nullptr);

    double sidebarWidth() const { return m_sidebarWidth; }
    static double storedSidebarWidth(UserDefaults &defaults);

private:
    double m_sidebarWidth;
};
