#include "screencontext/views/HoverInspectorInfoView.h"

#include "screencontext/HoverInspectorManager.h"

#include "platform/desktop/Pasteboard.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int kInfoPanelWidth = 360;
constexpr int kInfoPanelHeight = 560;

QLabel *plainLabel(const QString &text, QWidget *parent, int points, bool bold = false, bool fixed = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText); // other applications' texts
    QFont font = fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
    font.setPointSize(points);
    font.setBold(bold);
    label->setFont(font);
    return label;
}
} // namespace

HoverInspectorInfoView::HoverInspectorInfoView(HoverInspectorManager &inspector, Pasteboard &pasteboard,
                                               QWidget *parent)
    : QWidget(parent), m_inspector(inspector), m_pasteboard(pasteboard)
{
    setWindowTitle(QStringLiteral("Hover Inspector"));
    setFixedSize(kInfoPanelWidth, kInfoPanelHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    header->setSpacing(6);
    header->addWidget(plainLabel(QStringLiteral("Hover Inspector"), this, 13, true));
    header->addStretch();
    m_badge = plainLabel(QString(), this, 10);
    header->addWidget(m_badge);
    layout->addLayout(header);
    auto *topLine = new QFrame(this);
    topLine->setFrameShape(QFrame::HLine);
    layout->addWidget(topLine);

    m_pages = new QStackedWidget(this);
    m_error = plainLabel(QString(), m_pages, 11);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_error->setContentsMargins(12, 12, 12, 12);
    m_error->setStyleSheet(QStringLiteral("color: #d70015;"));
    m_pages->addWidget(m_error);
    auto *waiting = new QWidget(m_pages);
    auto *waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->setContentsMargins(20, 20, 20, 20);
    waitingLayout->setSpacing(8);
    waitingLayout->addStretch();
    auto *spinner = new QProgressBar(waiting);
    spinner->setRange(0, 0); // busy
    spinner->setTextVisible(false);
    spinner->setFixedWidth(60);
    waitingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    m_waiting = plainLabel(QString(), waiting, 11);
    m_waiting->setAlignment(Qt::AlignHCenter);
    waitingLayout->addWidget(m_waiting);
    waitingLayout->addStretch();
    m_pages->addWidget(waiting);
    m_scroll = new QScrollArea(m_pages);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages->addWidget(m_scroll);
    layout->addWidget(m_pages, 1);

    auto *bottomLine = new QFrame(this);
    bottomLine->setFrameShape(QFrame::HLine);
    layout->addWidget(bottomLine);
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 8);
    footer->setSpacing(8);
    m_freeze = new QPushButton(this);
    m_freeze->setCheckable(true);
    m_freeze->setToolTip(QStringLiteral("Freeze the current snapshot so you can scroll the panel"));
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setToolTip(QStringLiteral("Close inspector"));
    footer->addWidget(m_freeze);
    footer->addWidget(m_copy);
    footer->addStretch();
    footer->addWidget(m_close);
    layout->addLayout(footer);

    connect(m_freeze, &QPushButton::toggled, this, [this](bool on) { m_inspector.setFrozen(on); });
    connect(m_copy, &QPushButton::clicked, this, &HoverInspectorInfoView::copyReport);
    connect(m_close, &QPushButton::clicked, this, &HoverInspectorInfoView::closeRequested);
    // Esc in the panel closes the inspector as its close button does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &HoverInspectorInfoView::closeRequested);
    for (auto signal : {&HoverInspectorManager::hoveredChanged, &HoverInspectorManager::lastErrorChanged,
                        &HoverInspectorManager::enabledChanged, &HoverInspectorManager::recentEventsChanged})
        connect(&inspector, signal, this, &HoverInspectorInfoView::refreshContent);
    for (auto signal : {&HoverInspectorManager::enabledChanged, &HoverInspectorManager::frozenChanged,
                        &HoverInspectorManager::hoveringSelfChanged, &HoverInspectorManager::hoveredChanged})
        connect(&inspector, signal, this, &HoverInspectorInfoView::refreshStatus);
    refreshContent();
    refreshStatus();
}

HoverInspectorInfoView::Content HoverInspectorInfoView::content() const
{
    return Content(m_pages->currentIndex());
}

void HoverInspectorInfoView::refreshContent()
{
    if (const auto &error = m_inspector.lastError()) {
        m_error->setText(*error);
        m_pages->setCurrentIndex(int(Content::Error));
        return;
    }
    const auto &hovered = m_inspector.hovered();
    if (!hovered) {
        m_waiting->setText(hoverinspectorformat::emptyText(m_inspector.enabled()));
        m_pages->setCurrentIndex(int(Content::Waiting));
        return;
    }
    const QList<hoverinspectorformat::Section> sections = hoverinspectorformat::sections(*hovered,
                                                                                         m_inspector.recentEvents());
    // A result equal to the one on show (30 a second) leaves the panel
    // alone, so a selection in it stays.
    if (sections != m_shown || !m_scroll->widget())
        rebuildSections(sections);
    m_pages->setCurrentIndex(int(Content::Sections));
}

void HoverInspectorInfoView::rebuildSections(const QList<hoverinspectorformat::Section> &sections)
{
    m_shown = sections;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    for (const hoverinspectorformat::Section &section : sections) {
        auto *block = new QVBoxLayout;
        block->setSpacing(4);
        block->addWidget(plainLabel(section.title.toUpper(), content, 9, true));
        auto *box = new QFrame(content);
        box->setObjectName(QStringLiteral("inspectorSectionBox"));
        box->setStyleSheet(QStringLiteral("#inspectorSectionBox { background: palette(button); border-radius: 6px; }"));
        auto *rows = new QGridLayout(box);
        rows->setContentsMargins(8, 8, 8, 8);
        rows->setHorizontalSpacing(6);
        rows->setVerticalSpacing(2);
        const bool isLog = section.title.startsWith(QLatin1String("Recent events"));
        const bool isAttributes = section.title.startsWith(QLatin1String("All attributes"));
        int r = 0;
        for (const hoverinspectorformat::Row &row : section.rows) {
            QLabel *value = plainLabel(row.value, box, isLog || isAttributes ? 10 : 11, isLog, true);
            value->setTextInteractionFlags(Qt::TextSelectableByMouse);
            value->setWordWrap(!isLog);
            if (row.label.isEmpty()) {
                rows->addWidget(value, r++, 0, 1, 3);
                continue;
            }
            QLabel *label = plainLabel(row.label, box, isLog ? 9 : 10, !isLog, isLog || isAttributes);
            label->setFixedWidth(isLog ? 60 : isAttributes ? 130 : 80);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            rows->addWidget(label, r, 0, Qt::AlignTop);
            if (isLog) {
                value->setFixedWidth(70);
                rows->addWidget(value, r, 1, Qt::AlignTop);
                if (!row.detail.isEmpty())
                    rows->addWidget(plainLabel(row.detail, box, 10, false, true), r, 2, Qt::AlignTop);
            } else {
                rows->addWidget(value, r, 1, 1, 2, Qt::AlignTop);
            }
            ++r;
        }
        rows->setColumnStretch(2, 1);
        block->addWidget(box);
        column->addLayout(block);
    }
    column->addStretch();
    m_scroll->setWidget(content); // the former content goes
}

void HoverInspectorInfoView::refreshStatus()
{
    const bool frozen = m_inspector.frozen();
    m_badge->setText(hoverinspectorformat::badge(m_inspector.enabled(), frozen, m_inspector.hoveringSelf()));
    const QString colour = frozen               ? QStringLiteral("#ff9500")
        : m_inspector.hoveringSelf() && !frozen ? QStringLiteral("#00a8c8")
        : m_inspector.enabled()                 ? QStringLiteral("#34c759")
                                                : QStringLiteral("palette(mid)");
    m_badge->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    const QSignalBlocker block(m_freeze);
    m_freeze->setChecked(frozen);
    m_freeze->setText(frozen ? QStringLiteral("Unfreeze") : QStringLiteral("Freeze (F8)"));
    m_copy->setEnabled(m_inspector.hovered().has_value());
}

void HoverInspectorInfoView::copyReport()
{
    const auto &hovered = m_inspector.hovered();
    if (!hovered)
        return;
    PasteboardContent content;
    content.text = hoverinspectorformat::copyReport(*hovered);
    m_pasteboard.write(content);
}

#include "moc_HoverInspectorInfoView.cpp"
