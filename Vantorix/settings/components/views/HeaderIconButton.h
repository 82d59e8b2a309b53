#pragma once
// A square icon button for a page header (refresh, sync, the collapsed
// search): the symbol at 13 in a 28 by 28 tile of radius 8, faint at rest,
// brighter under the pointer, accent-tinted when on.

#include <QAbstractButton>

class HeaderIconButton : public QAbstractButton {
    Q_OBJECT
public:
    HeaderIconButton(const QString &systemName, const QString &help, bool isOn, QWidget *parent = nullptr);

    QString systemName() const { return m_systemName; }
    bool isOn() const { return m_isOn; }
    void setOn(bool on);
    bool isHovered() const { return m_hovered; }
    // The tile's fill and the symbol's colour as painted now.
    QColor tileColour() const;
    QColor symbolColour() const;
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QString m_systemName;
    bool m_isOn;
    bool m_hovered = false;
};
