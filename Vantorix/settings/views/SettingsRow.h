#pragma once
// A settings row: a title, its explanation under it, and a switch at the
// trailing edge. The switch shows the caller's value (setOn, no signal) and
// reports the user's change at once through toggled.

#include <QWidget>

class QLabel;
class SettingsSwitch;

class SettingsRow : public QWidget {
    Q_OBJECT
public:
    SettingsRow(const QString &title, const QString &subtitle, bool on, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString &subtitle);
    bool isOn() const;
    void setOn(bool on);
    SettingsSwitch *switchButton() const { return m_switch; }

Q_SIGNALS:
    void toggled(bool on);

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    SettingsSwitch *m_switch;
};
