#pragma once

#include "meetings/MeetingViewRules.h"

#include <QWidget>

// A meeting's status: its symbol (a spinner while transcribing) and word.
class MeetingStatusLabel : public QWidget {
    Q_OBJECT
public:
    explicit MeetingStatusLabel(QWidget *parent = nullptr);
    void setAppearance(const meetingrules::StatusAppearance &appearance);
    meetingrules::StatusAppearance appearance() const { return m_appearance; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    meetingrules::StatusAppearance m_appearance;
    int m_spinTimer = 0;
    int m_angle = 0;
};
