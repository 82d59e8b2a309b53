#pragma once
// One of the floating chat header's round icon buttons (collapse, close): a
// line-drawn symbol in the secondary text colour, centred in a 26-point
// circle of faint fill. Its tooltip is also its name for screen readers.

#include <QAbstractButton>

class FloatingChatIconButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Symbol { Minus, Cross };
    FloatingChatIconButton(Symbol symbol, const QString &toolTip, QWidget *parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Symbol m_symbol;
};
