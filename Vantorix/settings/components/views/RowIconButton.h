#pragma once
// A small icon button at the trailing end of a list row (edit, delete,
// dismiss): the symbol at 12 in a 26 by 24 frame, secondary at rest; under the
// pointer a faint tile of radius 6 and the primary colour, or red when the
// action is destructive.

#include <QAbstractButton>

class RowIconButton : public QAbstractButton {
    Q_OBJECT
public:
    RowIconButton(const QString &systemName, const QString &help, bool isDestructive, QWidget *parent = nullptr);

    bool isHovered() const { return m_hovered; }
    // The tile's fill (transparent at rest) and the symbol's colour as painted now.
    QColor tileColour() const;
    QColor symbolColour() const;
    QSize sizeHint() const override { return {26, 24}; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_systemName;
    bool m_destructive;
    bool m_hovered = false;
};
