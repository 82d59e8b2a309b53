#include "voicecommands/OrvelIntentRouter.h"

#include "voicecommands/CommandPrefilter.h"
#include "voicecommands/OrvelRouterError.h"
#include "voicecommands/TallyformClient.h"
#include "voicecommands/TallyformRequestBody.h"
#include "voicecommands/core/VoiceCommandsSettings.h"

#include "foundation/DetachedTask.h"

#include "platform/Clock.h"
#include "platform/SecretStore.h"
#include "platform/SystemControl.h"
#include "platform/UserDefaults.h"

#include <QCoroFuture>
#include <QPointer>

#include <stdexcept>
#include <QtConcurrent/QtConcurrentRun>

using namespace voicecommandssettings;

OrvelIntentRouter::OrvelIntentRouter(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services)),
      m_client(std::make_unique<TallyformClient>(m_s.base, m_s.clock, m_s.scheduler, m_s.network))
{}

OrvelIntentRouter::~OrvelIntentRouter()
{
    // The scan reads the desktop's controls and the key read the secret
    // store, which may go right after this router: both end before they do.
    m_scan.waitForFinished();
    m_keyRead.waitForFinished();
}

std::optional<QString> OrvelIntentRouter::refreshKeyNow()
{
    const auto key = routercatalogues::resolveKey(routercatalogues::readKeySources(m_s.secrets, keyFile()));
    QMutexLocker lock(&m_mutex);
    m_key = key;
    return key;
}

QCoro::Task<std::optional<QString>> OrvelIntentRouter::freshKey()
{
    SecretStore *secrets = &m_s.secrets;
    const QString file = keyFile();
    // Built apart from the co_await: GCC destroys temporaries of an awaited
    // expression twice.
    auto read = QtConcurrent::run(
        [secrets, file] { return routercatalogues::resolveKey(routercatalogues::readKeySources(*secrets, file)); });
    m_keyRead = read;
    QPointer<OrvelIntentRouter> self(this);
    const auto key = co_await read;
    // The router may have gone while the key was read.
    if (!self)
        co_return key;
    QMutexLocker lock(&m_mutex);
    m_key = key;
    co_return key;
}

QString OrvelIntentRouter::keyFile() const
{
    return m_s.dotEnvFile ? m_s.dotEnvFile() : QString();
}

QCoro::Task<bool> OrvelIntentRouter::checkKey()
{
    auto read = freshKey();
    const std::optional<QString> key = co_await std::move(read);
    co_return key.has_value();
}

bool OrvelIntentRouter::isRoutingAvailable() const
{
    const QVariant stored = m_s.defaults.object(kOrvelRoutingEnabled.name);
    if (stored.typeId() == QMetaType::Bool && !stored.toBool())
        return false;
    QMutexLocker lock(&m_mutex);
    return m_key.has_value();
}

bool OrvelIntentRouter::passesPrefilter(const QString &transcript) const
{
    if (!isRoutingAvailable())
        return false;
    const QVariant stored = m_s.defaults.object(kOrvelPrefilterEnabled.name);
    if (stored.typeId() == QMetaType::Bool && !stored.toBool())
        return true;
    QStringList names;
    {
        QMutexLocker lock(&m_mutex);
        names = m_catalogue.names();
    }
    return commandprefilter::looksLikeVoiceCommand(transcript, names);
}

void OrvelIntentRouter::warmUp()
{
    if (!m_client->claimWarmUp())
        return;
    refreshInBackground();
    QPointer<OrvelIntentRouter> self(this);
    startDetached(
        [](QPointer<OrvelIntentRouter> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            const std::optional<QString> key = co_await self->freshKey();
            if (self && key)
                self->m_client->sendWarmUp(*key);
        }(self),
        QStringLiteral("[OrvelIntentRouter] warm-up"));
}

bool OrvelIntentRouter::catalogueIsStale() const
{
    QMutexLocker lock(&m_mutex);
    return !m_catalogueAtMs || m_catalogue.isEmpty()
        || m_s.clock.monotonicMs() - *m_catalogueAtMs >= routercatalogues::kCatalogueTTLms;
}

void OrvelIntentRouter::storeCatalogue(const AppCatalogue &catalogue)
{
    {
        QMutexLocker lock(&m_mutex);
        m_catalogue = catalogue;
        m_catalogueAtMs = m_s.clock.monotonicMs();
        m_refreshing = false;
    }
    Q_EMIT catalogueRefreshed();
}

void OrvelIntentRouter::refreshInBackground()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_refreshing)
            return;
        m_refreshing = true;
    }
    QPointer<OrvelIntentRouter> self(this);
    SystemControl *system = &m_s.system;
    m_scan = QtConcurrent::run([system] { return routercatalogues::scan(*system); });
    startDetached(
        [](QPointer<OrvelIntentRouter> self, QFuture<AppCatalogue> scan) -> QCoro::Task<> {
            const AppCatalogue catalogue = co_await scan;
            if (self)
                self->storeCatalogue(catalogue);
        }(self, m_scan),
        QStringLiteral("[OrvelIntentRouter] catalogue"));
}

AppCatalogue OrvelIntentRouter::appCatalogue()
{
    if (catalogueIsStale())
        refreshInBackground();
    QMutexLocker lock(&m_mutex);
    return m_catalogue;
}

QCoro::Task<AppCatalogue> OrvelIntentRouter::freshAppCatalogue()
{
    if (catalogueIsStale()) {
        QPointer<OrvelIntentRouter> self(this);
        if (!m_scan.isRunning()) {
            SystemControl *system = &m_s.system;
            m_scan = QtConcurrent::run([system] { return routercatalogues::scan(*system); });
        }
        QFuture<AppCatalogue> scan = m_scan;
        const AppCatalogue catalogue = co_await scan;
        if (!self)
            throw std::runtime_error("the intent router went away");
        storeCatalogue(catalogue);
    }
    QMutexLocker lock(&m_mutex);
    // A copy: the task library moves from a non-const lvalue given to co_return.
    co_return AppCatalogue(m_catalogue);
}

double OrvelIntentRouter::actionThreshold() const
{
    return intentdecision::actionThreshold(m_s.defaults);
}

bool OrvelIntentRouter::agentCommandEnabled() const
{
    return intentdecision::agentCommandEnabled(m_s.defaults);
}

QCoro::Task<VoiceRouteDecision> OrvelIntentRouter::classify(QString utterance, VoiceRouteContext context,
                                                            ClassificationCancelHandle cancel)
{
    QPointer<OrvelIntentRouter> self(this);
    const std::optional<QString> key = co_await freshKey();
    if (!self)
        throw std::runtime_error("the intent router went away");
    if (!key)
        throw OrvelRouterError::missingAPIKey();
    const AppCatalogue catalogue = co_await freshAppCatalogue();
    intentdecision::Inputs in;
    in.utterance = utterance;
    in.context = context;
    in.apps = routercatalogues::candidateApps(catalogue, utterance);
    in.shortcuts = shortcutNames();
    if (m_s.frontmostMenu)
        in.menuActions = co_await m_s.frontmostMenu();
    if (!self)
        throw std::runtime_error("the intent router went away");
    in.clipboard = m_s.clipboard;
    QStringList paths;
    for (const AppMenuAction &a : std::as_const(in.menuActions))
        paths << a.path;
    const QVariant model = m_s.defaults.object(kOrvelModel.name);
    const QJsonObject body = tallyformbody::classification(model.typeId() == QMetaType::QString ? model.toString()
                                                                                                : kOrvelModel.fallback,
                                                           utterance, context, in.apps, in.shortcuts, paths);
    const qint64 started = m_s.clock.monotonicMs();
    auto send = m_client->sendClassification(body, *key, cancel);
    const QJsonObject answers = co_await std::move(send);
    if (!self)
        throw std::runtime_error("the intent router went away");
    in.latencyMs = m_s.clock.monotonicMs() - started;
    co_return intentdecision::decide(answers, in);
}

QCoro::Task<intentdecision::MenuResolution> OrvelIntentRouter::resolveMenuCommand(QString utterance, QString appName,
                                                                                  QList<AppMenuAction> actions)
{
    QPointer<OrvelIntentRouter> self(this);
    const std::optional<QString> key = co_await freshKey();
    if (!self || !key || actions.isEmpty())
        co_return intentdecision::MenuResolution{};
    QStringList paths;
    for (const AppMenuAction &a : std::as_const(actions))
        paths << a.path;
    const QVariant model = m_s.defaults.object(kOrvelModel.name);
    const QJsonObject body = tallyformbody::menuRequest(
        model.typeId() == QMetaType::QString ? model.toString() : kOrvelModel.fallback, utterance, appName, paths);
    auto send = m_client->sendClassification(body, *key);
    const QJsonObject answers = co_await std::move(send);
    if (!self)
        co_return intentdecision::MenuResolution{};
    co_return intentdecision::resolveMenu(answers, utterance, actions, m_s.clipboard);
}

#include "moc_OrvelIntentRouter.cpp"
