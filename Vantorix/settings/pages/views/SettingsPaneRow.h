#pragma once
// One entry of the settings page's pane list: the pane's symbol and title,
// primary and on a faint tint with an accent capsule when selected,
// secondary otherwise; the same pressed.

#include "settings/SettingsPane.h"

#include "settings/views/PageRowButton.h"

class SettingsPaneRow : public PageRowButton {
    Q_OBJECT
public:
    SettingsPaneRow(SettingsPane pane, bool selected, QWidget *parent = nullptr);
    SettingsPane pane() const { return m_pane; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsPane m_pane;
    bool m_selected;
};
