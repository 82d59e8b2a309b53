#include "pages/views/WorkflowsPage.h"

#include "foundation/OutsideText.h"

#include "desktop/views/DesktopPalette.h"
#include "pages/WorkflowBrowserStore.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QEvent>

namespace {

QToolButton *toolbarButton(const QString &text, const QString &help, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(outsidetext::toolTip(help));
    button->setAccessibleName(help);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

WorkflowsPage::WorkflowsPage(WorkflowBrowserStore &store, std::function<std::optional<QString>()> userEmail,
                             QWidget *parent)
    : QWidget(parent), m_store(&store), m_userEmail(std::move(userEmail))
{
    setObjectName(QStringLiteral("workflow-workspace"));
    setAccessibleName(QStringLiteral("workflow-workspace"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *toolbar = new QWidget(this);
    toolbar->setFixedHeight(44);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(14);
    m_back = toolbarButton(QStringLiteral("‹"), QStringLiteral("Back"), toolbar);
    m_forward = toolbarButton(QStringLiteral("›"), QStringLiteral("Forward"), toolbar);
    auto *title = new QPushButton(QStringLiteral("Workflows"), toolbar);
    title->setFlat(true);
    title->setAutoDefault(false);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(13);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    m_spinner = new QProgressBar(toolbar);
    m_spinner->setRange(0, 0);
    m_spinner->setFixedSize(60, 6);
    m_spinner->setTextVisible(false);
    m_reload = toolbarButton(QStringLiteral("⟳"), QStringLiteral("Reload editor"), toolbar);
    m_browser = toolbarButton(QStringLiteral("↗"), QStringLiteral("Open in browser"), toolbar);
    row->addWidget(m_back);
    row->addWidget(m_forward);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(m_spinner);
    row->addWidget(m_reload);
    row->addWidget(m_browser);
    column->addWidget(toolbar);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    m_area = new QWidget(this);
    m_stack = new QStackedLayout(m_area);
    m_stack->setStackingMode(QStackedLayout::StackAll);
    // A native window of this program that the editor's window goes into,
    // alone in a frame of its own: a native widget makes its siblings native
    // too, and a native error state would make its ancestors and theirs
    // native in turn, up to the window's own controls, which then show black.
    auto *hostFrame = new QWidget(m_area);
    auto *hostLayout = new QVBoxLayout(hostFrame);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_host = new QWidget(hostFrame);
    m_host->setObjectName(QStringLiteral("workflow-editor"));
    m_host->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_host->setAttribute(Qt::WA_NativeWindow);
    m_host->installEventFilter(this);
    hostLayout->addWidget(m_host);
    m_stack->addWidget(hostFrame);
    m_errorState = new QWidget(m_area);
    m_errorState->setAutoFillBackground(true);
    auto *error = new QVBoxLayout(m_errorState);
    error->setSpacing(14);
    error->addStretch(1);
    auto *headline = new QLabel(QStringLiteral("Couldn’t load workflows"), m_errorState);
    headline->setTextFormat(Qt::PlainText);
    QFont headlineFont = headline->font();
    headlineFont.setWeight(QFont::DemiBold);
    headlineFont.setPointSizeF(headlineFont.pointSizeF() * 1.2);
    headline->setFont(headlineFont);
    headline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    headline->setWordWrap(true);
    error->addWidget(headline);
    m_message = new QLabel(m_errorState);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setMaximumWidth(420);
    QPalette pal = m_message->palette();
    pal.setColor(QPalette::WindowText, desktoppalette::secondary(this));
    m_message->setPalette(pal);
    // Centred in a row at its measure: a wrapped label placed at its own width
    // in the column would get the height of its lines at the column's width.
    auto *messageRow = new QHBoxLayout;
    messageRow->addStretch(1);
    messageRow->addWidget(m_message, 100);
    messageRow->addStretch(1);
    error->addLayout(messageRow);
    m_tryAgain = new QPushButton(QStringLiteral("Try again"), m_errorState);
    m_tryAgain->setAutoDefault(false);
    error->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    error->addStretch(1);
    m_stack->addWidget(m_errorState);
    column->addWidget(m_area, 1);

    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_store)
            m_store->goBack();
    });
    connect(m_forward, &QToolButton::clicked, this, [this] {
        if (m_store)
            m_store->goForward();
    });
    connect(title, &QPushButton::clicked, this, [this] {
        if (m_store)
            m_store->loadWorkflows();
    });
    connect(m_reload, &QToolButton::clicked, this, [this] {
        if (m_store)
            m_store->reloadEditor();
    });
    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        if (m_store)
            m_store->reloadEditor();
    });
    connect(m_browser, &QToolButton::clicked, this, [this] {
        if (m_store)
            m_store->openInBrowser();
    });
    connect(&store, &WorkflowBrowserStore::changed, this, &WorkflowsPage::refresh);
    connect(&store, &WorkflowBrowserStore::windowChanged, this, &WorkflowsPage::embed);
    if (store.windowId() != 0)
        embed(store.windowId());
    refresh();
}

void WorkflowsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    configure();
}

void WorkflowsPage::configure()
{
    if (m_store)
        m_store->configure(m_userEmail ? m_userEmail() : std::nullopt);
}

void WorkflowsPage::embed(quint64 windowId)
{
    m_embedded = false;
    if (windowId == 0 || !m_store)
        return;
    // Once the host window exists on screen; until then its showing embeds.
    if (!m_host->isVisible())
        return;
    m_store->embedInto(quint64(m_host->winId()), m_host->size());
    m_embedded = true;
    refresh();
}

bool WorkflowsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && m_store) {
        if (event->type() == QEvent::Show && !m_embedded && m_store->windowId() != 0)
            embed(m_store->windowId());
        else if (event->type() == QEvent::Resize && m_embedded)
            m_store->resizeEditor(m_host->size());
    }
    return QWidget::eventFilter(watched, event);
}

void WorkflowsPage::refresh()
{
    if (!m_store)
        return;
    m_back->setEnabled(m_store->canGoBack());
    m_forward->setEnabled(m_store->canGoForward());
    m_spinner->setVisible(m_store->isLoading());
    const std::optional<QString> error = m_store->errorMessage();
    m_errorState->setVisible(error.has_value());
    m_message->setText(error.value_or(QString()));
    // The editor's window lies above every widget of the page: it steps
    // aside while the error shows.
    m_host->setVisible(!error.has_value());
    if (error)
        m_errorState->raise();
}

#include "moc_WorkflowsPage.cpp"
