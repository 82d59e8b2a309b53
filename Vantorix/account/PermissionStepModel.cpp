#include "account/PermissionStepModel.h"

#include <QPointer>

PermissionStepModel::PermissionStepModel(Kind kind, Permissions &permissions, Scheduler &scheduler,
                                         std::function<void(PrivacyPane)> showHelp, std::function<void()> onNext,
                                         QObject *parent)
    : QObject(parent), m_kind(kind), m_permissions(permissions), m_scheduler(scheduler),
      m_showHelp(std::move(showHelp)), m_onNext(std::move(onNext))
{
    m_status = m_permissions.microphoneStatus();
    m_trusted = m_permissions.accessibilityTrusted();
    // A value read in the background shows at once, not one tick later.
    connect(&m_permissions, &Permissions::changed, this, [this] {
        m_status = m_permissions.microphoneStatus();
        m_trusted = m_permissions.accessibilityTrusted();
        Q_EMIT changed();
    });
    m_permissions.refresh();
    armPoll();
}

PermissionStepModel::~PermissionStepModel()
{
    if (m_poll)
        m_scheduler.cancel(m_poll);
}

void PermissionStepModel::armPoll()
{
    QPointer<PermissionStepModel> self(this);
    m_poll = m_scheduler.schedule(kPollMs, this, [self] {
        if (!self)
            return;
        self->armPoll();
        self->m_permissions.refresh();
        self->refresh();
    });
}

bool PermissionStepModel::isGranted() const
{
    return m_kind == Kind::Microphone ? m_status == Permissions::Status::Authorized : m_trusted;
}

QString PermissionStepModel::icon() const
{
    return m_kind == Kind::Microphone ? QStringLiteral("mic.fill") : QStringLiteral("text.cursor");
}

QString PermissionStepModel::title() const
{
    return m_kind == Kind::Microphone ? QStringLiteral("Let Vantorix hear you")
                                      : QStringLiteral("Let Vantorix type for you");
}

QString PermissionStepModel::detail() const
{
    return m_kind == Kind::Microphone ? QStringLiteral("Vantorix only listens while you hold the key.")
                                      : QStringLiteral("This lets Vantorix type your words into any app.");
}

QString PermissionStepModel::grantedText() const
{
    return m_kind == Kind::Microphone ? QStringLiteral("The microphone is on")
                                      : QStringLiteral("Vantorix can type into your apps");
}

QString PermissionStepModel::explanation() const
{
    if (m_kind == Kind::Microphone
        && (m_status == Permissions::Status::Denied || m_status == Permissions::Status::Restricted))
        return QStringLiteral("The microphone is off for Vantorix. Turn it on in your desktop's sound settings.");
    return {};
}

QString PermissionStepModel::primaryTitle() const
{
    if (isGranted())
        return QStringLiteral("Continue");
    if (m_kind == Kind::Paste)
        return QStringLiteral("Open Accessibility settings");
    return m_status == Permissions::Status::NotDetermined ? QStringLiteral("Allow the microphone")
                                                          : QStringLiteral("Open Microphone settings");
}

int PermissionStepModel::primaryWidth() const
{
    if (isGranted())
        return 220;
    return m_kind == Kind::Paste ? 280 : 260;
}

bool PermissionStepModel::primaryHasReturn() const
{
    // Every primary button answers Return except the microphone's settings button.
    return isGranted() || m_kind == Kind::Paste || m_status == Permissions::Status::NotDetermined;
}

void PermissionStepModel::primaryAction()
{
    if (isGranted()) {
        if (m_onNext)
            m_onNext();
        return;
    }
    if (m_kind == Kind::Paste) {
        if (m_showHelp)
            m_showHelp(PrivacyPane::Accessibility);
        return;
    }
    if (m_status == Permissions::Status::NotDetermined)
        requestAccess();
    else if (m_showHelp)
        m_showHelp(PrivacyPane::Microphone);
}

void PermissionStepModel::notNow()
{
    if (m_onNext)
        m_onNext();
}

void PermissionStepModel::requestAccess()
{
    QPointer<PermissionStepModel> self(this);
    m_permissions.requestMicrophoneAccess([self](bool) {
        if (self)
            self->refresh();
    });
}

void PermissionStepModel::refresh()
{
    const auto status = m_permissions.microphoneStatus();
    const bool trusted = m_permissions.accessibilityTrusted();
    if (status == m_status && trusted == m_trusted)
        return;
    m_status = status;
    m_trusted = trusted;
    Q_EMIT changed();
}

#include "moc_PermissionStepModel.cpp"
