#pragma once
// The card that groups the rows of a list (rows touch; the caller places the
// dividers), the divider between two rows, and the title over a group of
// cards.

#include <QLabel>
#include <QWidget>

class QVBoxLayout;

// Rows on the control background in a rectangle of radius 12, stroked 1 wide
// in primary at 0.1 and clipped to it.
class DesktopListCard : public QWidget {
    Q_OBJECT
public:
    explicit DesktopListCard(QWidget *parent = nullptr);
    QVBoxLayout *rows() const { return m_rows; }
    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_rows;
};

// The standard divider, inset on its leading side.
class DesktopListDivider : public QWidget {
    Q_OBJECT
public:
    explicit DesktopListDivider(double leading = 0, QWidget *parent = nullptr);
    double leading() const { return m_leading; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_leading;
};

// A group's title at 13, semibold, secondary, 20 above and 8 below.
class DesktopListSectionTitle : public QLabel {
    Q_OBJECT
public:
    explicit DesktopListSectionTitle(const QString &title, QWidget *parent = nullptr);
};
