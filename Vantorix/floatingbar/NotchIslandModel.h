#pragma once
// The notch island's observable state, written by its controller and drawn by
// its view.

#include "floatingbar/NotchGeometry.h"
#include "floatingbar/NotchIslandPhase.h"

#include <QDateTime>
#include <QObject>
#include <optional>

class NotchIslandModel : public QObject {
    Q_OBJECT
public:
    explicit NotchIslandModel(QDateTime created, QObject *parent = nullptr)
        : QObject(parent), m_takeStarted(std::move(created))
    {}

    bool isOpen() const { return m_isOpen; }
    std::optional<NotchGeometry> notch() const { return m_notch; }
    NotchIslandPhase phase() const { return m_phase; }
    QDateTime takeStarted() const { return m_takeStarted; }
    bool isDemo() const { return m_isDemo; }

    void setOpen(bool v)
    {
        if (m_isOpen != v) {
            m_isOpen = v;
            Q_EMIT changed();
        }
    }
    void setNotch(std::optional<NotchGeometry> v)
    {
        if (m_notch != v) {
            m_notch = v;
            Q_EMIT changed();
        }
    }
    void setPhase(NotchIslandPhase v)
    {
        if (m_phase != v) {
            m_phase = v;
            Q_EMIT changed();
        }
    }
    void setTakeStarted(QDateTime v)
    {
        m_takeStarted = std::move(v);
        Q_EMIT changed();
    }
    void setDemo(bool v)
    {
        if (m_isDemo != v) {
            m_isDemo = v;
            Q_EMIT changed();
        }
    }

Q_SIGNALS:
    void changed();

private:
    bool m_isOpen = false;
    std::optional<NotchGeometry> m_notch;
    NotchIslandPhase m_phase = NotchIslandPhase::Listening;
    QDateTime m_takeStarted;
    bool m_isDemo = false;
};
