#pragma once
// The screen glow's observable state.

#include "floatingbar/ScreenGlowPhase.h"

#include <QObject>

class ScreenGlowModel : public QObject {
    Q_OBJECT
public:
    explicit ScreenGlowModel(QObject *parent = nullptr) : QObject(parent) {}
    bool isOn() const { return m_isOn; }
    ScreenGlowPhase phase() const { return m_phase; }
    double level() const { return m_level; }
    bool isChat() const { return m_isChat; }
    void setOn(bool v)
    {
        if (m_isOn != v) {
            m_isOn = v;
            Q_EMIT changed();
        }
    }
    void setPhase(ScreenGlowPhase v)
    {
        if (m_phase != v) {
            m_phase = v;
            Q_EMIT changed();
        }
    }
    void setLevel(double v)
    {
        if (m_level != v) {
            m_level = v;
            Q_EMIT changed();
        }
    }
    void setChat(bool v)
    {
        if (m_isChat != v) {
            m_isChat = v;
            Q_EMIT changed();
        }
    }

Q_SIGNALS:
    void changed();

private:
    bool m_isOn = false;
    ScreenGlowPhase m_phase = ScreenGlowPhase::Listening;
    double m_level = 0;
    bool m_isChat = false;
};
