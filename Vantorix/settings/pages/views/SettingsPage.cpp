#include "settings/pages/views/SettingsPage.h"

#include "settings/pages/views/SettingsPaneRow.h"
#include "settings/pages/views/SettingsPanes.h"
#include "settings/views/DesktopPageHeader.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kPaneColumnWidth = 260;
constexpr int kPaneBodyMaxWidth = 720;

// The pane column's background with its hairline along the trailing edge.
class PaneColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QColor sidebar = palette().color(QPalette::Window).darker(104);
        p.fillRect(rect(), sidebar);
        QColor hairline = palette().color(QPalette::WindowText);
        hairline.setAlphaF(0.08f);
        p.fillRect(QRect(width() - 1, 0, 1, height()), hairline);
    }
};

} // namespace

SettingsPage::SettingsPage(SettingsPageContext context, QWidget *parent)
    : QWidget(parent), m_c(std::move(context)), m_model(new SettingsPageModel(*m_c.defaults, this)),
      m_pane(m_model->pane())
{
    setObjectName(QStringLiteral("settings-page"));
    setFocusPolicy(Qt::StrongFocus);
    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *column = new PaneColumn(this);
    column->setFixedWidth(kPaneColumnWidth);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(12, 44, 12, 0);
    columnLayout->setSpacing(0);

    auto *back = new QToolButton(column);
    back->setObjectName(QStringLiteral("settings-back"));
    back->setText(QStringLiteral("‹  Settings"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    QFont backFont = back->font();
    backFont.setPixelSize(17);
    backFont.setBold(true);
    back->setFont(backFont);
    back->setMinimumHeight(30);
    back->setToolTip(QStringLiteral("Back to Vantorix (Esc)"));
    back->setAccessibleName(QStringLiteral("Back to Vantorix"));
    connect(back, &QToolButton::clicked, this, [this] {
        if (m_c.onClose)
            m_c.onClose();
    });
    columnLayout->addWidget(back, 0, Qt::AlignLeft);
    columnLayout->addSpacing(12);

    auto *list = new QWidget(column);
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    for (SettingsPane pane : settingspane::all()) {
        auto *row = new SettingsPaneRow(pane, pane == m_pane, list);
        connect(row, &SettingsPaneRow::clicked, this, [this, pane] { selectPane(pane); });
        listLayout->addWidget(row);
        m_rows.append(row);
    }
    listLayout->addStretch(1);
    auto *listScroll = new QScrollArea(column);
    listScroll->setFrameShape(QFrame::NoFrame);
    listScroll->setWidgetResizable(true);
    listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listScroll->setWidget(list);
    listScroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    columnLayout->addWidget(listScroll, 1);

    auto *version = new QLabel(QStringLiteral("Vantorix ") + (m_c.versionString ? m_c.versionString() : QString()),
                               column);
    version->setObjectName(QStringLiteral("settings-version"));
    version->setTextFormat(Qt::PlainText);
    QFont versionFont = version->font();
    versionFont.setPixelSize(11);
    version->setFont(versionFont);
    version->setForegroundRole(QPalette::PlaceholderText);
    version->setContentsMargins(16, 8, 16, 16);
    columnLayout->addWidget(version);
    page->addWidget(column);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settings-content"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    page->addWidget(m_scroll, 1);

    connect(m_model, &SettingsPageModel::paneChanged, this, [this](SettingsPane pane) {
        m_pane = pane;
        showPane();
    });
    showPane();
}

SettingsPaneRow *SettingsPage::row(SettingsPane pane) const
{
    for (SettingsPaneRow *r : m_rows)
        if (r->pane() == pane)
            return r;
    return nullptr;
}

void SettingsPage::showPane()
{
    for (SettingsPaneRow *r : m_rows)
        r->setSelected(r->pane() == m_pane);
    m_escapeHandlers.clear();
    // A new content each time: the pane starts at the top with fresh sections.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 48, 24, 24);
    column->setSpacing(0);
    m_header = new DesktopPageHeader({settingspane::title(m_pane), QString(), std::nullopt, {}, nullptr}, content);
    column->addWidget(m_header);
    column->addSpacing(16);
    m_body = settingspanes::makePaneBody(m_pane, m_c, *this);
    m_body->setParent(content);
    m_body->setMaximumWidth(kPaneBodyMaxWidth);
    // Leading, as wide as the column allows up to its maximum; a row rather than an
    // alignment, so wrapped texts get their height for the width they are given.
    auto *bodyRow = new QHBoxLayout;
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->addWidget(m_body, 1);
    bodyRow->addStretch(0);
    column->addLayout(bodyRow);
    column->addStretch(1);
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    if (old)
        old->deleteLater();
}

void SettingsPage::addEscapeHandler(QObject *owner, std::function<bool()> handler)
{
    m_escapeHandlers.append({QPointer<QObject>(owner), std::move(handler)});
}

void SettingsPage::escape()
{
    // The latest registered is the innermost; a section gone with its pane answers nothing.
    for (auto it = m_escapeHandlers.crbegin(); it != m_escapeHandlers.crend(); ++it)
        if (it->owner && it->handle())
            return;
    if (m_c.onClose)
        m_c.onClose();
}

void SettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        setFocus(Qt::OtherFocusReason);
}

void SettingsPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        escape();
        return;
    }
    QWidget::keyPressEvent(event);
}

#include "moc_SettingsPage.cpp"
