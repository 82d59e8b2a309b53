#include "desktop/views/DesktopPageArea.h"

#include <QResizeEvent>

DesktopPageArea::DesktopPageArea(QWidget *parent) : QWidget(parent) {}

void DesktopPageArea::setPage(QWidget *page)
{
    if (page == m_page)
        return;
    const QSize hint = sizeHint();
    const QSize minimum = minimumSizeHint();
    if (m_page)
        m_page->hide();
    m_page = page;
    if (m_page) {
        if (m_page->parentWidget() != this)
            m_page->setParent(this);
        place();
        m_page->show();
    }
    followHints(hint, minimum);
}

void DesktopPageArea::setTopInset(int inset)
{
    if (inset == m_inset)
        return;
    const QSize hint = sizeHint();
    const QSize minimum = minimumSizeHint();
    m_inset = inset;
    place();
    followHints(hint, minimum);
}

QSize DesktopPageArea::sizeHint() const
{
    if (!m_page)
        return {0, m_inset};
    return m_page->sizeHint().expandedTo(m_page->minimumSizeHint()).expandedTo({0, 0}) + QSize(0, m_inset);
}

QSize DesktopPageArea::minimumSizeHint() const
{
    if (!m_page)
        return {0, m_inset};
    const QSize minimum = m_page->minimumSize().isNull() ? m_page->minimumSizeHint() : m_page->minimumSize();
    return minimum.expandedTo({0, 0}) + QSize(0, m_inset);
}

void DesktopPageArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void DesktopPageArea::place()
{
    if (m_page)
        m_page->setGeometry(rect().adjusted(0, m_inset, 0, 0));
}

void DesktopPageArea::followHints(QSize hint, QSize minimum)
{
    if (sizeHint() != hint || minimumSizeHint() != minimum)
        updateGeometry();
}

#include "moc_DesktopPageArea.cpp"
