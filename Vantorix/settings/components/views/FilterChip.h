#pragma once
// A capsule-shaped toggle that filters a list: an optional leading symbol and
// the title at 12, accent and semibold on the accent tint when on, primary at
// 0.8 on a faint capsule when off. Checked for screen readers while on.

#include <QAbstractButton>

class FilterChip : public QAbstractButton {
    Q_OBJECT
    // The title as painted at the chip's width (elided when it is narrower).
    Q_PROPERTY(QString shownText READ shownText)
public:
    FilterChip(const QString &title, bool isOn, const QString &leadingSymbol = {}, QWidget *parent = nullptr);

    // A view drawn before the title in place of a symbol (an application's
    // icon); the chip takes it as its child.
    void setLeadingView(QWidget *view);
    QWidget *leadingView() const { return m_leadingView; }
    bool isOn() const { return isChecked(); }
    void setOn(bool on) { setChecked(on); }
    bool isHovered() const { return m_hovered; }
    QColor capsuleColour() const;
    QColor foreground() const;
    QFont titleFont() const;
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    // The page owns the state: a click runs the action (clicked) and leaves
    // the chip as the page sets it.
    void nextCheckState() override {}

private:
    QString m_leading;
    QWidget *m_leadingView = nullptr;
    bool m_hovered = false;
};
