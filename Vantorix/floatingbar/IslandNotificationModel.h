#pragma once
// One island card's state: open or folded into the notch, and whether it
// hangs directly from the notch. Only the card controller writes it.

#include <QObject>

class IslandNotificationModel : public QObject {
    Q_OBJECT
public:
    explicit IslandNotificationModel(QObject *parent = nullptr) : QObject(parent) {}
    bool isOpen() const { return m_isOpen; }
    bool attached() const { return m_attached; }
    void setOpen(bool v)
    {
        if (m_isOpen != v) {
            m_isOpen = v;
            Q_EMIT changed();
        }
    }
    void setAttached(bool v)
    {
        if (m_attached != v) {
            m_attached = v;
            Q_EMIT changed();
        }
    }

Q_SIGNALS:
    void changed();

private:
    bool m_isOpen = false;
    bool m_attached = true;
};
