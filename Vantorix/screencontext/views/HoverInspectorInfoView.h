#pragma once
// The hover inspector's information panel: the element under the pointer,
// whether the pointer is over this program, the error of a refused start, the
// recent pointer input, a freeze switch and a close button that posts
// "HoverInspectorClose".

#include <QWidget>

class HoverInspectorManager;
class NotificationCenter;
class QLabel;
class QListWidget;
class QPushButton;

class HoverInspectorInfoView : public QWidget {
    Q_OBJECT
public:
    HoverInspectorInfoView(HoverInspectorManager &inspector, NotificationCenter &notifications,
                           QWidget *parent = nullptr);

    QLabel *elementLabel() const { return m_element; }
    QLabel *statusLabel() const { return m_status; }
    QListWidget *eventList() const { return m_events; }
    QPushButton *freezeButton() const { return m_freeze; }
    QPushButton *closeButton() const { return m_close; }

private:
    void refreshElement();
    void refreshStatus();
    void refreshEvents();

    HoverInspectorManager &m_inspector;
    QLabel *m_element = nullptr;
    QLabel *m_status = nullptr;
    QListWidget *m_events = nullptr;
    QPushButton *m_freeze = nullptr;
    QPushButton *m_close = nullptr;
};
