#include "desktop/views/DesktopWindow.h"

#include "settings/views/FocusRingOverlay.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"

#include "account/PlanStore.h"
#include "desktop/DesktopNavigation.h"
#include "desktop/views/DesktopPageArea.h"
#include "desktop/views/SidebarView.h"
#include "desktop/views/WindowTrafficLights.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include "floatingbar/views/WindowDragArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int kDesktopCornerRadius = 18;
constexpr int kTrafficLightsInset = 14;
constexpr int kPageTopInset = 24;

} // namespace

DesktopWindow::DesktopWindow(Deps deps, QWidget *parent) : QWidget(parent), m_deps(std::move(deps))
{
    setWindowTitle(QStringLiteral("Vantorix"));
    resize(1280, 800);
    DesktopShellModel::Roles roles = m_deps.roles;
    ContentViewModel *vm = m_deps.viewModel;
    roles.userEmail = [vm] { return vm->userEmail(); };
    roles.accessToken = m_deps.accessToken;
    m_model = new DesktopShellModel(*m_deps.defaults, *m_deps.notifications, *m_deps.scheduler, std::move(roles), this);
    connect(m_model, &DesktopShellModel::pageRequested, this, &DesktopWindow::pageRequested);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    m_layers = new QStackedLayout(body);
    // The window has no title bar: a press on its background moves it.
    auto *drag = new WindowDragArea(body, false, this);
    drag->setWindowSurfaces(m_deps.surfaces);
    outer->addWidget(drag);

    m_main = new QWidget;
    auto *row = new QHBoxLayout(m_main);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    SidebarView::Deps sd;
    sd.model = m_model;
    sd.defaults = m_deps.defaults;
    sd.plan = m_deps.plan;
    sd.profile = m_deps.profile;
    sd.hotkeys = m_deps.hotkeys;
    sd.chatStore = m_deps.chatStore;
    sd.addEmployee = m_deps.addEmployee;
    sd.makeEmployeeRow = m_deps.makeEmployeeRow;
    sd.userEmail = [vm] { return vm->userEmail(); };
    sd.staffAddress = m_deps.staffAddress;
    sd.openWebPage = m_deps.openWebPage;
    sd.signOut = m_deps.signOut;
    m_sidebar = new SidebarView(std::move(sd), m_main);
    row->addWidget(m_sidebar);
    m_pageArea = new DesktopPageArea(m_main);
    m_pageArea->setTopInset(kPageTopInset);
    row->addWidget(m_pageArea, 1);
    m_layers->addWidget(m_main);

    m_layerHost = new QWidget;
    m_layerLayout = new QVBoxLayout(m_layerHost);
    m_layerLayout->setContentsMargins(0, 0, 0, 0);
    m_layers->addWidget(m_layerHost);

    m_closeOnlyLights = new WindowTrafficLights(true, this);
    m_lights = new WindowTrafficLights(false, this);

    auto *hide = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(hide, &QShortcut::activated, this, [this] { WindowTrafficLights::hideWindow(window()); });
    if (m_deps.quit) {
        auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
        connect(quit, &QShortcut::activated, this, [this] { m_deps.quit(); });
    }
    auto *settings = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    connect(settings, &QShortcut::activated, this, [this] {
        if (layer() == Layer::Main)
            m_model->select(AppTab::Settings);
    });

    connect(vm, &ContentViewModel::userEmailChanged, this, [this] {
        m_model->accountChanged();
        m_sidebar->refresh();
        update_();
    });
    connect(m_model, &DesktopShellModel::layerChanged, this, &DesktopWindow::update_);
    connect(m_model, &DesktopShellModel::selectedTabChanged, this, [this](AppTab previous, AppTab now) {
        if (previous == AppTab::Settings)
            m_sidebar->enterWindow(); // back beside the page, its state afresh
        update_();
    });
    connect(m_model, &DesktopShellModel::fullScreenChanged, this, [this] { update(); });
    // The ring on the control the keyboard is on, wherever in the window.
    m_focusRing = new FocusRingOverlay(this);
    update_();
    // Last: a request waiting for the window selects its page now.
    if (m_deps.navigation)
        m_deps.navigation->attach(*m_model);
}

DesktopWindow::~DesktopWindow() = default;

WindowTrafficLights *DesktopWindow::trafficLights() const
{
    return layer() == Layer::Main ? m_lights : m_closeOnlyLights;
}

void DesktopWindow::contentShown()
{
    m_model->appear();
    update_();
}

void DesktopWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return; // restored from the task bar: not a new showing
    contentShown();
    startDetached(m_deps.plan->refresh(false), QStringLiteral("[DesktopWindow] refresh"));
}

void DesktopWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model->disappear();
}

void DesktopWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTrafficLights();
}

void DesktopWindow::paintEvent(QPaintEvent *)
{
    if (!testAttribute(Qt::WA_TranslucentBackground)) {
        // Opaque: Qt has filled the window with the palette's window colour
        // already, unless it was told not to.
        if (testAttribute(Qt::WA_NoSystemBackground))
            QPainter(this).fillRect(rect(), palette().window());
        return;
    }
    QPainter p(this);
    // With a compositing manager the window is a rounded card, square in full screen.
    p.setRenderHint(QPainter::Antialiasing);
    const int radius = isFullScreen() ? 0 : kDesktopCornerRadius;
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), radius, radius);
    p.fillPath(card, palette().window());
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 0.5));
    p.drawPath(card);
}

void DesktopWindow::placeTrafficLights()
{
    const bool main = layer() == Layer::Main;
    m_lights->setVisible(main);
    m_closeOnlyLights->setVisible(!main);
    for (WindowTrafficLights *lights : {m_lights, m_closeOnlyLights})
        lights->move(kTrafficLightsInset, kTrafficLightsInset);
    // Above the pages; raising the one already on top costs nothing, where
    // raising both in turn would repaint them at every page change.
    (main ? m_lights : m_closeOnlyLights)->raise();
}

void DesktopWindow::update_()
{
    const Layer now = layer();
    if (now == Layer::Main) {
        m_shownLayer = now;
        m_layers->setCurrentWidget(m_main);
        if (m_shownTab != m_model->selectedTab() || !m_current || m_current->parentWidget() != m_pageArea)
            showTabPage(m_model->selectedTab());
    } else if (m_shownLayer != now || !m_current || m_current->parentWidget() != m_layerHost) {
        m_shownLayer = now;
        m_shownTab.reset();
        showLayerPage(now);
        m_layers->setCurrentWidget(m_layerHost);
    }
    placeTrafficLights();
}

QWidget *DesktopWindow::notAvailable()
{
    auto *none = new QLabel(notAvailableText());
    none->setTextFormat(Qt::PlainText);
    none->setAlignment(Qt::AlignCenter);
    return none;
}

bool DesktopWindow::isKept(const QWidget *page) const
{
    for (const auto &[tab, kept] : m_keptPages)
        if (kept == page)
            return true;
    return false;
}

void DesktopWindow::retireCurrent()
{
    if (!m_current)
        return;
    if (m_current->parentWidget() == m_pageArea && m_pageArea->page() == m_current)
        m_pageArea->setPage(nullptr);
    m_current->hide();
    if (!isKept(m_current))
        m_current->deleteLater();
}

void DesktopWindow::setCurrent(QWidget *page, QVBoxLayout *host)
{
    if (m_current == page)
        return;
    retireCurrent();
    m_current = page;
    if (host->indexOf(page) < 0)
        host->addWidget(page);
    page->show();
}

void DesktopWindow::setCurrentTabPage(QWidget *page)
{
    if (m_current == page)
        return;
    // The area hides the page it showed; one from a layer goes here.
    if (m_current && m_current->parentWidget() != m_pageArea)
        retireCurrent();
    else if (m_current && !isKept(m_current))
        m_current->deleteLater();
    m_current = page;
    m_pageArea->setPage(page);
}

void DesktopWindow::showLayerPage(Layer layer)
{
    verboseLog(QStringLiteral("[DesktopWindow] Layer: %1")
                   .arg(layer == Layer::SignIn ? QStringLiteral("sign-in") : QStringLiteral("onboarding")));
    QWidget *next = nullptr;
    if (layer == Layer::SignIn && m_deps.makeLoginView) {
        QPointer<DesktopWindow> self(this);
        next = m_deps.makeLoginView([self](const VantorixConnectSession &s) {
            if (self)
                self->completeSignIn(s);
        });
    } else if (layer == Layer::Onboarding && m_deps.makeOnboarding) {
        QPointer<DesktopShellModel> model(m_model);
        next = m_deps.makeOnboarding([model] {
            if (model)
                model->finishOnboarding();
        });
    }
    setCurrent(next ? next : notAvailable(), m_layerLayout);
}

void DesktopWindow::showTabPage(AppTab tab)
{
    m_shownTab = tab;
    verboseLog(QStringLiteral("[DesktopWindow] Page: %1").arg(apptab::rawValue(tab)));
    const bool settings = tab == AppTab::Settings;
    m_sidebar->setVisible(!settings);
    m_pageArea->setTopInset(settings ? 0 : kPageTopInset);
    QWidget *next = nullptr;
    const DesktopPage *page = m_deps.pages.find(tab);
    if (auto kept = m_keptPages.find(tab); kept != m_keptPages.end() && kept->second) {
        next = kept->second;
        if (page && page->shownAgain && next != m_current)
            page->shownAgain();
    } else {
        if (page)
            next = page->make(pageActions());
        if (!next)
            next = notAvailable();
        if (!page || page->kept)
            m_keptPages[tab] = next;
    }
    setCurrentTabPage(next ? next : notAvailable());
}

PageActions DesktopWindow::pageActions()
{
    QPointer<DesktopShellModel> model(m_model);
    PageActions actions;
    actions.back = [model] {
        if (model)
            model->closeSettings();
    };
    actions.goHome = [model] {
        if (model)
            model->goHome();
    };
    actions.signOut = m_deps.signOut;
    actions.resetOnboarding = [model] {
        if (model)
            model->resetOnboarding();
    };
    return actions;
}

void DesktopWindow::pageRequested(AppTab tab, const PageRequest &request)
{
    const DesktopPage *page = m_deps.pages.find(tab);
    if (!page || !page->open)
        return;
    page->open(request);
    if (m_shownTab != tab || layer() != Layer::Main)
        return; // taken when the page is shown
    if (!page->kept)
        showTabPage(tab);
    else if (page->shownAgain)
        page->shownAgain();
}

void DesktopWindow::completeSignIn(const VantorixConnectSession &session, const QString &fallbackEmail)
{
    QString email = session.email.value_or(QString());
    if (email.isEmpty())
        email = fallbackEmail;
    if (email.isEmpty())
        email = settings::read(*m_deps.defaults, foundationsettings::kConnectedUserEmail);
    if (email.isEmpty()) {
        // Signed in without an address would show as signed out: say so instead.
        m_deps.viewModel->showToastMessage(QStringLiteral("Failed to connect your account. Please try again."),
                                           ToastType::Error, 4);
        return;
    }
    m_deps.viewModel->setUserEmail(email);
    if (m_deps.reconnectFullMode)
        m_deps.reconnectFullMode();
    m_model->loadDictionary();
    m_deps.viewModel->preferences().catalog().fetchTranscriptionModels(0);
    m_deps.viewModel->showToastMessage(QStringLiteral("Connected to ") + email, ToastType::Success, 3);
    startDetached(m_deps.plan->refresh(true), QStringLiteral("[DesktopWindow] refresh"));
    raise();
    activateWindow();
}

#include "moc_DesktopWindow.cpp"
