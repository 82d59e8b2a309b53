#include "Lectorine/engine/AzureSynthesizer.h"

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/engine/AzureProtocol.h"
#include "Lectorine/engine/AzureSocketSession.h"
#include "Lectorine/engine/AzureSpeech.h"
#include "platform/Clock.h"

#include <QCoroSignal>
#include <QSysInfo>

AzureSynthesizer::AzureSynthesizer(KeyReader keyReader, UserDefaults &defaults, AzureEndpoints endpoints,
                                   Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_keyReader(std::move(keyReader)), m_defaults(defaults), m_endpoints(std::move(endpoints)),
      m_scheduler(scheduler)
{}

AzureSynthesizer::~AzureSynthesizer()
{
    cancelAll();
}

void AzureSynthesizer::cancelAll()
{
    const QList<QPointer<AzureSocketSession>> sessions = m_sessions;
    for (const QPointer<AzureSocketSession> &s : sessions)
        if (s)
            s->cancel();
}

int AzureSynthesizer::inFlight() const
{
    int n = 0;
    for (const QPointer<AzureSocketSession> &s : m_sessions)
        n += s && s->outcome() == AzureSocketSession::Outcome::Running ? 1 : 0;
    return n;
}

QCoro::Task<AzureAudio> AzureSynthesizer::synthesize(QString text, QString voiceName)
{
    QPointer<AzureSynthesizer> self(this);
    QCoro::Task<std::optional<QString>> keyRead = m_keyReader();
    const std::optional<QString> key = co_await keyRead;
    if (!self)
        throw SynthesisCancelled();
    if (!key)
        throw AzureFailure(QStringLiteral("Add an Azure Speech key in Settings to use Microsoft voices."));
    const QString region = azurespeech::region(m_defaults);
    const QString regionMessage = QStringLiteral("Enter an Azure region such as westeurope.");
    if (!azurespeech::isValidRegion(region))
        throw AzureFailure(regionMessage);
    const QUrl url = m_endpoints.synthesisUrl(region);
    if (!url.isValid())
        throw AzureFailure(regionMessage);

    const QString requestId = azureprotocol::newId();
    QNetworkRequest request(url);
    request.setTransferTimeout(25000);
    request.setRawHeader("Ocp-Apim-Subscription-Key", key->toUtf8());
    request.setRawHeader("X-ConnectionId", azureprotocol::newId().toLatin1());
    const QString os = QSysInfo::productVersion();
    const QStringList messages{
        azureprotocol::configMessage(azureprotocol::timestamp(QDateTime::currentDateTimeUtc()), os),
        azureprotocol::contextMessage(requestId, azureprotocol::timestamp(QDateTime::currentDateTimeUtc())),
        azureprotocol::ssmlMessage(requestId, azureprotocol::timestamp(QDateTime::currentDateTimeUtc()),
                                   azureprotocol::ssml(text, voiceName)),
    };

    auto *session = new AzureSocketSession(region, this);
    m_sessions.append(session);
    QPointer<AzureSocketSession> guard(session);
    const Scheduler::TimerId watchdog = m_scheduler.schedule(kWatchdogMs, session, [guard] {
        if (guard)
            guard->timeOut();
    });
    // The request's time-out: nothing from the voice for this long ends it.
    auto idle = std::make_shared<Scheduler::TimerId>(0);
    Scheduler *scheduler = &m_scheduler;
    const auto armIdle = [scheduler, guard, idle] {
        if (*idle)
            scheduler->cancel(*idle);
        *idle = guard ? scheduler->schedule(kIdleMs, guard.data(),
                                            [guard] {
                                                if (guard)
                                                    guard->timeOut();
                                            })
                      : 0;
    };
    armIdle();
    connect(session, &AzureSocketSession::received, session, armIdle);
    session->start(request, messages);
    co_await qCoro(session, &AzureSocketSession::done);
    if (*idle)
        m_scheduler.cancel(*idle);
    if (!self || !guard)
        throw SynthesisCancelled();
    m_scheduler.cancel(watchdog);
    m_sessions.removeAll(guard);
    const AzureSocketSession::Outcome outcome = session->outcome();
    const QString failure = session->failure();
    const QByteArray audio = session->audio();
    const QJsonArray metadata = session->metadata();
    session->deleteLater();
    if (outcome == AzureSocketSession::Outcome::Cancelled)
        throw SynthesisCancelled();
    if (outcome == AzureSocketSession::Outcome::Failed)
        throw AzureFailure(failure);
    if (audio.isEmpty())
        throw AzureFailure(QStringLiteral("Azure Speech returned no audio."));
    co_return AzureAudio{audio, azureprotocol::marks(text, metadata)};
}

#include "moc_AzureSynthesizer.cpp"
