#include "account/PermissionHelpController.h"

#include "account/AccountSettings.h"

#include "foundation/FileLog.h"

#include "platform/NotificationCenter.h"
#include "platform/Permissions.h"
#include "platform/PrivacySettings.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>

PermissionHelpController::PermissionHelpController(Hooks hooks, Permissions &permissions, PrivacySettings &settings,
                                                   NotificationCenter &notifications, Scheduler &scheduler,
                                                   QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_permissions(permissions), m_settings(settings),
      m_notifications(notifications), m_scheduler(scheduler)
{}

PermissionHelpController::~PermissionHelpController()
{
    if (m_timer)
        m_scheduler.cancel(m_timer);
}

void PermissionHelpController::show(PrivacyPane pane)
{
    QPointer<PermissionHelpController> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, pane] {
            if (self)
                self->showNow(pane);
        },
        Qt::QueuedConnection);
}

void PermissionHelpController::showNow(PrivacyPane pane)
{
    // The microphone's advice is for a microphone the program cannot use;
    // with one it can, there is nothing to turn on (and nothing opened).
    if (pane == PrivacyPane::Microphone) {
        m_permissions.refresh();
        if (privacypane::isGranted(pane, m_permissions)) {
            verboseLog(QStringLiteral("[PermissionHelpController] Microphone available: no help shown"));
            if (m_pane == PrivacyPane::Microphone)
                hide();
            return;
        }
    }
    const bool opened = m_settings.openPane(privacypane::settingsAnchor(pane)) || m_settings.openSettingsApplication();
    const bool changed = pane != m_pane || opened != m_settingsOpened;
    m_pane = pane;
    m_settingsOpened = opened;
    // Asked for a permission it has already: the panel stays up to show
    // where the setting is, instead of closing at the first look.
    m_permissions.refresh();
    m_grantedWhenShown = privacypane::isGranted(pane, m_permissions);
    if (changed)
        Q_EMIT paneChanged();
    if (!m_panel && m_hooks.makePanel)
        m_panel = m_hooks.makePanel(*this);
    place();
    if (m_panel)
        m_panel->orderFront();
    armTimer();
}

void PermissionHelpController::armTimer()
{
    if (m_timer)
        m_scheduler.cancel(m_timer);
    QPointer<PermissionHelpController> self(this);
    m_timer = m_scheduler.schedule(kPollMs, this, [self] {
        if (!self)
            return;
        self->m_timer = 0;
        self->armTimer(); // repeating: the next tick is due before this one runs
        self->poll();
    });
}

void PermissionHelpController::hide()
{
    if (m_timer) {
        m_scheduler.cancel(m_timer);
        m_timer = 0;
    }
    if (m_panel)
        m_panel->orderOut();
}

void PermissionHelpController::poll()
{
    m_notifications.post(accountsettings::kPermissionsDidRefreshNotification);
    m_permissions.refresh();
    if (privacypane::isGranted(m_pane, m_permissions) && !m_grantedWhenShown)
        hide();
    else
        place();
}

QRect PermissionHelpController::panelFrame(const std::optional<QRect> &settingsWindow, const QRect &visible)
{
    // Worked out with y growing upwards inside the visible frame, then turned back.
    const double vMinX = visible.x();
    const double vMaxX = visible.x() + visible.width();
    const double vMinY = 0;
    const double vMaxY = visible.height();
    const double width = std::min(double(visible.width()) - 16.0, double(kPanelWidth));
    double centreX;
    double bottom;
    if (settingsWindow) {
        const double anchorMinYUp = double(visible.y() + visible.height())
            - double(settingsWindow->y() + settingsWindow->height());
        centreX = settingsWindow->x() + settingsWindow->width() / 2.0;
        bottom = anchorMinYUp - kPanelHeight + 26;
    } else {
        centreX = visible.x() + visible.width() / 2.0;
        bottom = vMinY + 12;
    }
    double x = centreX - width / 2.0;
    if (x <= vMinX + 8)
        x = vMinX + 8;
    if (x > vMaxX - width - 8)
        x = vMaxX - width - 8;
    double y = std::min(vMaxY - kPanelHeight - 8, bottom);
    if (y < vMinY + 8)
        y = vMinY + 8;
    const double topDown = visible.y() + visible.height() - y - kPanelHeight;
    return QRect(qRound(x), qRound(topDown), qRound(width), kPanelHeight);
}

void PermissionHelpController::place()
{
    if (!m_panel)
        return;
    const QList<Screen> screens = m_hooks.screens ? m_hooks.screens() : QList<Screen>();
    const std::optional<QRect> window = m_settings.settingsWindow();
    std::optional<QRect> anchor;
    const Screen *screen = nullptr;
    if (window && window->width() > 400 && window->height() > 300) {
        anchor = window;
        for (const Screen &s : screens)
            if (s.frame.intersects(*window)) {
                screen = &s;
                break;
            }
    }
    if (!screen && !screens.isEmpty())
        screen = &screens.first();
    if (!screen)
        return;
    const QRect frame = panelFrame(anchor, screen->visible);
    if (frame != m_panel->frame())
        m_panel->setFrame(frame);
    switch (m_settings.frontmost()) {
    case PrivacySettings::Front::Nobody:
    case PrivacySettings::Front::Other:
        m_panel->orderOut();
        break;
    case PrivacySettings::Front::SettingsOrSelf:
        m_panel->orderFront();
        break;
    }
}

#include "moc_PermissionHelpController.cpp"
