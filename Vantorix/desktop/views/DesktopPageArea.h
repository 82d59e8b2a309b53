#pragma once
// Where the desktop window shows its page: one page at a time, filling the
// area below a top inset. It places the page itself rather than through a
// layout: showing a page inside a layout makes Qt lay out every parent up to
// the window again (and tell each parent its size may have changed), though
// a page change leaves the area's size and the window's as they were. The
// area tells its parents only when the shown page asks for another minimum
// or preferred size.

#include <QPointer>
#include <QWidget>

class DesktopPageArea : public QWidget {
    Q_OBJECT
public:
    explicit DesktopPageArea(QWidget *parent = nullptr);

    // Shows `page` (made a child of the area) in place of the one shown; the
    // one shown before is hidden, not deleted. None: the area is empty.
    void setPage(QWidget *page);
    QWidget *page() const { return m_page; }
    void setTopInset(int inset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    // Tells the parents when what the area asks for has changed.
    void followHints(QSize hint, QSize minimum);

    QPointer<QWidget> m_page;
    int m_inset = 0;
};
