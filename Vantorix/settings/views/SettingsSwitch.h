#pragma once
// The on/off switch of the settings rows: a pill with a knob, accent-filled
// when on. A click toggles it (QAbstractButton's toggled signal).

#include <QAbstractButton>

class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
