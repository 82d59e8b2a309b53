#include "screencontext/views/ScreenContextDebugView.h"

#include "screencontext/ScreenContextManager.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kAllApps = QStringLiteral("All Apps");
const QString kNothingCaptured = QStringLiteral("No context captured yet");

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}
} // namespace

ScreenContextDebugView::ScreenContextDebugView(ScreenContextManager &manager, std::function<void(const QString &)> copy,
                                               QWidget *parent)
    : QWidget(parent), m_manager(manager), m_copyText(std::move(copy))
{
    setWindowTitle(QStringLiteral("Screen Context"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The panel is as large as its rows need: the text area keeps its height,
    // and the footer's buttons are never squeezed over it nor cut.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Header.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    auto *title = new QLabel(QStringLiteral("Screen Context"), this);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setPointSizeF(13);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch();
    m_busy = new QProgressBar(this);
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(40, 8);
    m_busy->setAccessibleName(QStringLiteral("Capturing"));
    header->addWidget(m_busy);
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setAccessibleName(QStringLiteral("Close"));
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(divider(this));

    // Filter bar.
    auto *filters = new QHBoxLayout;
    filters->setContentsMargins(12, 8, 12, 8);
    filters->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search..."));
    m_search->setAccessibleName(QStringLiteral("Search"));
    filters->addWidget(m_search, 1);
    m_clearSearch = new QToolButton(this);
    m_clearSearch->setText(QStringLiteral("✕"));
    m_clearSearch->setAutoRaise(true);
    m_clearSearch->setAccessibleName(QStringLiteral("Clear search"));
    filters->addWidget(m_clearSearch);
    m_apps = new QComboBox(this);
    m_apps->setAccessibleName(QStringLiteral("App"));
    filters->addWidget(m_apps, 1);
    column->addLayout(filters);
    column->addWidget(divider(this));

    // The captured text.
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_text->setAccessibleName(QStringLiteral("Captured text"));
    column->addWidget(m_text, 1);
    column->addWidget(divider(this));

    // Footer.
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 8);
    footer->setSpacing(8);
    m_refresh = new QPushButton(QStringLiteral("Refresh"), this);
    m_fullPage = new QPushButton(QStringLiteral("Full Page"), this);
    m_fullPage->setToolTip(QStringLiteral("Capture full page content with scrolling"));
    m_selected = new QPushButton(QStringLiteral("Get Selected"), this);
    m_selected->setToolTip(QStringLiteral("Get selected text from frontmost app"));
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_expand = new QToolButton(this);
    m_expand->setAutoRaise(true);
    m_expand->setAccessibleName(QStringLiteral("Expand"));
    m_copy = new QPushButton(QStringLiteral("Copy"), this);
    for (QWidget *w : {static_cast<QWidget *>(m_refresh), static_cast<QWidget *>(m_fullPage),
                       static_cast<QWidget *>(m_selected), static_cast<QWidget *>(m_clear)})
        footer->addWidget(w);
    footer->addStretch();
    footer->addWidget(m_expand);
    footer->addWidget(m_copy);
    column->addLayout(footer);

    connect(m_close, &QToolButton::clicked, this, [this] { m_manager.setShowDebugWindow(false); });
    // Esc closes it as its close button does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_manager.setShowDebugWindow(false); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == m_manager.searchText())
            return;
        m_manager.setSearchText(text);
        m_manager.applyFilters();
    });
    connect(m_clearSearch, &QToolButton::clicked, this, [this] {
        m_manager.setSearchText(QString());
        m_manager.applyFilters();
    });
    connect(m_apps, &QComboBox::activated, this, [this](int index) {
        if (m_fillingApps)
            return;
        const QString name = m_apps->itemText(index);
        // "All Apps" clears the filter, also for an application of that name.
        m_manager.setSelectedAppFilter(index <= 0 || name == kAllApps ? std::nullopt : std::optional<QString>(name));
        m_manager.applyFilters();
    });
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_manager.captureContext(false); });
    connect(m_fullPage, &QPushButton::clicked, this, [this] { m_manager.captureContext(true); });
    connect(m_selected, &QPushButton::clicked, this, [this] { m_manager.captureSelectedText(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { m_manager.clearContext(); });
    connect(m_expand, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (!m_manager.capturedContext().isEmpty() && m_copyText)
            m_copyText(m_manager.capturedContext());
    });

    connect(&m_manager, &ScreenContextManager::capturedContextChanged, this, &ScreenContextDebugView::refresh);
    connect(&m_manager, &ScreenContextManager::isCapturingChanged, this, &ScreenContextDebugView::refresh);
    connect(&m_manager, &ScreenContextManager::searchTextChanged, this, &ScreenContextDebugView::refresh);
    connect(&m_manager, &ScreenContextManager::windowContextsChanged, this, &ScreenContextDebugView::refreshApps);
    connect(&m_manager, &ScreenContextManager::selectedAppFilterChanged, this, &ScreenContextDebugView::refreshApps);
    setExpanded(false);
    refreshApps();
    refresh();
}

void ScreenContextDebugView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_expand->setText(expanded ? QStringLiteral("▲") : QStringLiteral("▼"));
    m_text->setFixedHeight(expanded ? kExpandedTextHeight : kTextHeight);
    m_text->setMinimumWidth(kWidth);
    layout()->activate();
}

void ScreenContextDebugView::refresh()
{
    const QString &text = m_manager.capturedContext();
    const bool empty = text.isEmpty();
    if (m_text->toPlainText() != (empty ? QString() : text))
        m_text->setPlainText(empty ? QString() : text);
    m_text->setPlaceholderText(kNothingCaptured);
    if (m_search->text() != m_manager.searchText())
        m_search->setText(m_manager.searchText());
    m_clearSearch->setVisible(!m_manager.searchText().isEmpty());
    m_busy->setVisible(m_manager.isCapturing());
    m_refresh->setEnabled(!m_manager.isCapturing());
    m_fullPage->setEnabled(!m_manager.isCapturing());
    m_clear->setEnabled(!empty);
    m_copy->setEnabled(!empty);
}

void ScreenContextDebugView::refreshApps()
{
    const QStringList names = ScreenContextManager::availableApps(m_manager.windowContexts());
    m_fillingApps = true;
    m_apps->clear();
    m_apps->addItem(kAllApps);
    m_apps->addItems(names);
    const auto filter = m_manager.selectedAppFilter();
    const int at = filter ? int(names.indexOf(*filter)) : -1;
    m_apps->setCurrentIndex(at >= 0 ? at + 1 : 0);
    m_apps->setVisible(!names.isEmpty());
    m_fillingApps = false;
}

#include "moc_ScreenContextDebugView.cpp"
