#include "desktop/views/DesktopWindow.h"

#include "foundation/DetachedTask.h"
#include "foundation/FoundationSettings.h"

#include "account/AccountSettings.h"
#include "account/PlanStore.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include "floatingbar/views/WindowDragArea.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

DesktopWindow::DesktopWindow(Deps deps, QWidget *parent) : QWidget(parent), m_deps(std::move(deps))
{
    setWindowTitle(QStringLiteral("Vantorix"));
    resize(1280, 800);
    // The window has no title bar: a press on its background moves it.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    outer->addWidget(new WindowDragArea(body, false, this));
    m_sidebar = new QWidget(body);
    m_sidebar->setFixedWidth(200);
    auto *side = new QVBoxLayout(m_sidebar);
    auto *settings = new QPushButton(QStringLiteral("Settings"), m_sidebar);
    auto *upgrade = new QPushButton(QStringLiteral("Upgrade"), m_sidebar);
    connect(settings, &QPushButton::clicked, this, [this] { selectPage(Page::Permissions); });
    connect(upgrade, &QPushButton::clicked, this, [this] { selectPage(Page::Upgrade); });
    side->addWidget(settings);
    side->addWidget(upgrade);
    side->addStretch();
    m_planLabel = new QLabel(m_sidebar);
    m_planLabel->setTextFormat(Qt::PlainText);
    side->addWidget(m_planLabel);
    row->addWidget(m_sidebar);
    m_stack = new QStackedLayout;
    row->addLayout(m_stack, 1);

    connect(m_deps.viewModel, &ContentViewModel::userEmailChanged, this, &DesktopWindow::update_);
    connect(m_deps.plan, &PlanStore::changed, this, [this] { m_planLabel->setText(planLabel()); });
    m_deps.notifications->observe(accountsettings::kOpenUpgradePageNotification, this, [this](const Notification &) {
        PlanStore::setUpgradePageRequested(false);
        selectPage(Page::Upgrade);
    });
    contentShown();
}

bool DesktopWindow::isConnected() const
{
    const auto token = m_deps.accessToken ? m_deps.accessToken() : std::nullopt;
    return !m_deps.viewModel->userEmail().isEmpty()
        && m_deps.defaults->boolValue(foundationsettings::kIsConnectedToWebapp.name) && token && !token->isEmpty();
}

QString DesktopWindow::planLabel() const
{
    if (m_deps.plan->isPro())
        return QStringLiteral("Pro plan");
    if (m_deps.plan->shouldShowUpgrade())
        return QStringLiteral("Free plan");
    return {};
}

void DesktopWindow::contentShown()
{
    m_showOnboarding = !m_deps.defaults->boolValue(foundationsettings::kHasCompletedOnboarding.name);
    if (PlanStore::upgradePageRequested()) {
        PlanStore::setUpgradePageRequested(false);
        m_selected = Page::Upgrade;
    }
    update_();
}

void DesktopWindow::paintEvent(QPaintEvent *)
{
    // A translucent window clears its background: the pages sit on the
    // window's own colour.
    if (testAttribute(Qt::WA_TranslucentBackground))
        QPainter(this).fillRect(rect(), palette().window());
}

void DesktopWindow::showEvent(QShowEvent *)
{
    contentShown();
    startDetached(m_deps.plan->refresh(false), QStringLiteral("[DesktopWindow] refresh"));
}

void DesktopWindow::resetOnboarding()
{
    m_deps.defaults->remove(foundationsettings::kHasCompletedOnboarding.name);
    m_showOnboarding = true;
    update_();
}

void DesktopWindow::selectPage(Page page)
{
    m_selected = page;
    update_();
}

void DesktopWindow::update_()
{
    Page page = m_selected;
    if (!isConnected())
        page = Page::SignIn;
    else if (m_showOnboarding)
        page = Page::Onboarding;
    m_sidebar->setVisible(page == Page::Upgrade || page == Page::Permissions);
    m_planLabel->setText(planLabel());
    if (page != m_page || !m_current)
        showPage(page);
}

void DesktopWindow::showPage(Page page)
{
    m_page = page;
    QWidget *next = nullptr;
    switch (page) {
    case Page::SignIn:
        if (m_deps.makeLoginView)
            next = m_deps.makeLoginView([this](const VantorixConnectSession &s) { completeSignIn(s); });
        break;
    case Page::Onboarding:
        if (m_deps.makeOnboarding)
            next = m_deps.makeOnboarding([this] {
                m_showOnboarding = false;
                update_();
            });
        break;
    case Page::Upgrade:
        if (m_deps.makeUpgradePage)
            next = m_deps.makeUpgradePage([this] { selectPage(Page::Permissions); });
        break;
    case Page::Permissions:
        if (m_deps.makePermissionsPane)
            next = m_deps.makePermissionsPane();
        break;
    }
    if (!next) {
        auto *none = new QLabel(QStringLiteral("This page is not available."), this);
        none->setAlignment(Qt::AlignCenter);
        next = none;
    }
    m_stack->addWidget(next);
    m_stack->setCurrentWidget(next);
    if (m_current) {
        m_stack->removeWidget(m_current);
        m_current->deleteLater();
    }
    m_current = next;
}

void DesktopWindow::completeSignIn(const VantorixConnectSession &session)
{
    const QString email = session.email.value_or(QString());
    m_deps.viewModel->setUserEmail(email);
    if (m_deps.reconnectFullMode)
        m_deps.reconnectFullMode();
    m_deps.viewModel->preferences().catalog().fetchTranscriptionModels(0);
    m_deps.viewModel->showToastMessage(QStringLiteral("Connected to ") + email, ToastType::Success, 5);
    startDetached(m_deps.plan->refresh(true), QStringLiteral("[DesktopWindow] refresh"));
    raise();
    activateWindow();
}

#include "moc_DesktopWindow.cpp"
