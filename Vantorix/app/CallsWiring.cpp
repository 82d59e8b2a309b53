#include "app/CallsWiring.h"

#include "app/AgentWiring.h"
#include "app/AppServices.h"
#include "app/FloatingBarWiring.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "calls/CallAudioCapture.h"
#include "calls/CallRecorder.h"
#include "calls/CaptureLanes.h"
#include "calls/MeetingDetector.h"
#include "calls/MeetingRecordingService.h"
#include "calls/MeetingRecordingUploads.h"
#include "calls/RecorderCallRecordings.h"

#include "desktop/AppTab.h"
#include "desktop/DesktopNavigation.h"
#include "api/APIService.h"
#include "api/MeetingRecords.h"
#include "floatingbar/CompactNotificationController.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "home/core/SiteFavicon.h"
#include "insertion/AppClassification.h"
#include "insertion/BrowserPage.h"
#include "meetings/core/MeetingsRequest.h"
#include "meetings/core/MeetingsStore.h"
#include "settings/AppIconLookup.h"
#include "settings/components/views/ApplicationIconImage.h"

#include "platform/FrontmostApplication.h"
#include "platform/Paths.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/audio/linux/AdtsAacWriter.h"
#include "platform/audio/linux/PulseCallAudio.h"
#include "platform/desktop/linux/XActiveWindowEvents.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace wiring {

struct CallsParts {
    AppServices &app;
    TrayDictation &dictation;
    std::shared_ptr<CallAudio> audio;
    std::unique_ptr<NetworkMeetingRecordingService> service;
    std::unique_ptr<MeetingRecordingUploads> uploads;
    std::unique_ptr<CallRecorder> recorder;
    std::unique_ptr<MeetingDetector> detector;
    // What the meetings pages read of the recorder and the uploads.
    std::unique_ptr<RecorderCallRecordings> recordings;
    QPointer<MeetingsStore> meetings;
    // The prompt's application icons, from the desktop entries (indexed at the first prompt).
    std::unique_ptr<AppIconLookup> iconIndex;
    std::unique_ptr<ApplicationIconImage> appIcons;

    CallsParts(AppServices &app, TrayDictation &dictation) : app(app), dictation(dictation) {}
    ~CallsParts()
    {
        if (meetings && recordings && &meetings->callRecordings() == recordings.get())
            meetings->setCallRecordings(nullptr);
    }

    CompactNotificationController *cards() const
    {
        DictationShell *shell = dictation.shell();
        return shell && shell->surfaces ? shell->surfaces->cards.get() : nullptr;
    }
    void card(const QString &message, const std::optional<QString> &actionTitle, std::function<void()> action,
              double seconds)
    {
        CompactNotificationController *c = cards();
        if (!c) {
            verboseLog(QStringLiteral("[CallsWiring] notification cards: not available (%1)").arg(message));
            return;
        }
        CompactNotificationController::Request request;
        request.message = message;
        request.icon = c->appIcon();
        request.actionTitle = actionTitle;
        request.action = std::move(action);
        request.duration = seconds;
        c->post(std::move(request));
    }
    // The prompt shows the icon of the application the call was seen in (the
    // call application, or the browser with the meeting's tab), badged with
    // the meeting site's icon; the program's own when the application has none.
    void prompt(const MeetingDetector::Prompt &prompt)
    {
        if (!cards()) {
            verboseLog(QStringLiteral("[CallsWiring] notification cards: not available (%1)").arg(prompt.title));
            return;
        }
        // The site's icon is asked for before the card is made, while the
        // application's icon is looked up.
        if (prompt.site)
            app.siteFavicons().request(*prompt.site);
        if (!prompt.app) {
            postPrompt(prompt, {});
            return;
        }
        if (!appIcons) {
            iconIndex = std::make_unique<AppIconLookup>(app.systemControl());
            appIcons = std::make_unique<ApplicationIconImage>(*iconIndex);
        }
        const QStringList names = applicationNames(*prompt.app);
        appIcons->imageFor(names, kPromptIconPixels, [this, prompt, names](QImage icon) {
            verboseLog(QStringLiteral("[CallsWiring] prompt icon for %1: %2")
                           .arg(names.join(QStringLiteral(", ")),
                                icon.isNull() ? QStringLiteral("none, the program's") : QStringLiteral("found")));
            postPrompt(prompt, std::move(icon));
        });
    }
    void postPrompt(const MeetingDetector::Prompt &prompt, QImage icon)
    {
        CompactNotificationController *c = cards();
        if (!c)
            return;
        CompactNotificationController::Request request;
        request.message = prompt.title;
        request.icon = icon.isNull() ? c->appIcon() : std::move(icon);
        request.site = prompt.site;
        request.actionTitle = QStringLiteral("Start notes");
        request.action = prompt.notes;
        request.secondaryTitle = QStringLiteral("Record here");
        request.secondaryAction = prompt.record;
        request.duration = 20;
        request.width = 400;
        c->post(std::move(request));
    }
    // The names an application goes by for its desktop entry: its identity
    // (a browser's desktop id), its program's file name, and a call
    // application's display name.
    static QStringList applicationNames(const audioprocesses::Target &target)
    {
        QStringList names{target.identity, audioprocesses::programName(target.pid)};
        for (const MeetingDetector::CallApp &row : MeetingDetector::callApps())
            if (row.identity == target.identity)
                names << row.name;
        names.removeAll(QString());
        names.removeDuplicates();
        return names;
    }
    static constexpr int kPromptIconPixels = 46;

    void openMeetingsPage(MeetingsRequest request = {})
    {
        DictationShell *shell = dictation.shell();
        if (!shell || !shell->navigation)
            return;
        if (request.askedCall.isEmpty())
            shell->navigation->open(AppTab::Meetings);
        else
            shell->navigation->open(AppTab::Meetings, std::move(request));
    }
    // The recorder's notice goes to the meetings store (the page and the
    // sheet show it) and, for a user elsewhere, on a card.
    void notice(const QString &message, const std::optional<QString> &upgradeURL)
    {
        verboseLog(QStringLiteral("[CallsWiring] %1").arg(message));
        if (meetings) {
            std::optional<QUrl> link;
            if (upgradeURL) {
                const QUrl url(*upgradeURL, QUrl::StrictMode);
                if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
                    && !url.host().isEmpty())
                    link = url;
            }
            meetings->setNotice(MeetingsStore::Notice{message, link});
        }
        card(message, std::nullopt, {}, 8);
    }
    // A meeting the upload queue made or changed takes its place in the list.
    void meetingChanged(const QJsonObject &object)
    {
        if (!meetings)
            return;
        try {
            meetings->upsert(VantorixMeeting::fromJson(object));
        } catch (const std::exception &e) {
            verboseLog(QStringLiteral("[CallsWiring] the server's meeting could not be read: %1")
                           .arg(QString::fromUtf8(e.what())));
        }
    }
};

namespace {

constexpr int kFocusedDocumentTimeoutMs = 300;

qint64 ownProcessId()
{
    return QCoreApplication::applicationPid();
}

class CallRecordingFeature : public Feature, public CallRecordingControl {
public:
    explicit CallRecordingFeature(std::shared_ptr<CallsParts> parts) : m_parts(std::move(parts)) {}
    QString name() const override { return QStringLiteral("call recording"); }
    void stop() override { m_parts->recorder->stopImmediately(); }
    Busy busy() const override
    {
        return m_parts->recorder->isRecording() || m_parts->uploads->sending() ? Busy::Recording : Busy::No;
    }
    std::optional<double> callSeconds() const override
    {
        const auto &session = m_parts->recorder->session();
        return session ? std::optional<double>(session->seconds) : std::nullopt;
    }
    void stopCallRecording() override { m_parts->recorder->stop(); }

private:
    std::shared_ptr<CallsParts> m_parts;
};

class MeetingDetectorFeature : public Feature {
public:
    explicit MeetingDetectorFeature(std::shared_ptr<CallsParts> parts) : m_parts(std::move(parts)) {}
    QString name() const override { return QStringLiteral("meeting detector"); }
    void start() override
    {
        m_parts->detector->start();
        m_parts->uploads->startTimer();
    }

private:
    std::shared_ptr<CallsParts> m_parts;
};

} // namespace

// A recording's request refused with a token read while the session was
// being renewed: true once the renewed token is at hand.
QCoro::Task<bool> renewedAfterRefusal(APIService *api, QString usedToken)
{
    const std::optional<QString> renewed = co_await tokenAfterRefusal(api, std::move(usedToken));
    co_return renewed.has_value();
}

std::shared_ptr<CallsParts> makeCallsParts(const FeatureContext &context)
{
    AppServices &app = context.services;
    TrayDictation &dictation = context.dictation;
    auto parts = std::make_shared<CallsParts>(app, dictation);
    CallsParts *p = parts.get();
    parts->audio = std::make_shared<PulseCallAudio>(QStringLiteral("Vantorix"));
    parts->service = std::make_unique<NetworkMeetingRecordingService>(
        app.network(), app.scheduler(),
        [&app](const QString &path, const QString &method) { return app.api().authorizedRequest(path, method); },
        [&app](QString usedToken) { return renewedAfterRefusal(&app.api(), std::move(usedToken)); });

    MeetingRecordingUploads::Parts up;
    up.folder = QDir(Paths::applicationSupport()).filePath(QStringLiteral("MeetingRecordings"));
    up.defaults = &app.defaults();
    up.clock = &app.clock();
    up.scheduler = &app.scheduler();
    up.service = parts->service.get();
    up.currentSessionId = [p]() -> std::optional<QString> {
        const auto &session = p->recorder ? p->recorder->session() : std::nullopt;
        return session ? std::optional<QString>(session->id) : std::nullopt;
    };
    up.audioDuration = [](const QString &path) { return adtsAacDuration(path); };
    up.meetingChanged = [p](const QJsonObject &meeting) { p->meetingChanged(meeting); };
    up.meetingDeleted = [p] {
        if (p->meetings)
            startDetached(p->meetings->refreshMeetings(),
                          QStringLiteral("[CallsWiring] meetings after a discarded recording"));
    };
    parts->uploads = std::make_unique<MeetingRecordingUploads>(std::move(up));

    std::shared_ptr<CallAudio> audio = parts->audio;
    CallRecorder::Parts rp;
    rp.defaults = &app.defaults();
    rp.clock = &app.clock();
    rp.uploads = parts->uploads.get();
    rp.makeCapture = [audio, &app](std::optional<audioprocesses::Target> target, QString path,
                                   std::function<void(const CallAudioCapture::Status &)> onStatus) {
        CallAudioCapture::Parts cp;
        cp.audio = audio.get();
        cp.clock = &app.clock();
        auto lanes = std::make_shared<ThreadLanes>();
        cp.lanes = lanes.get();
        cp.ownedLanes = lanes;
        QPointer<QCoreApplication> main(QCoreApplication::instance());
        cp.toMain = [main, audio](std::function<void()> work) {
            if (main)
                QMetaObject::invokeMethod(main, std::move(work), Qt::QueuedConnection);
        };
        cp.ownPid = ownProcessId();
        cp.parent = [](qint64 pid) { return audioprocesses::procParent(pid); };
        return CallAudioCapture::make(std::move(cp), std::move(target), std::move(path), std::move(onStatus));
    };
    rp.setNotice = [p](const QString &message, const std::optional<QString> &upgradeURL) {
        p->notice(message, upgradeURL);
    };
    rp.showCard = [p](const CallRecorder::Card &card) {
        p->card(card.message, card.actionTitle, card.action, card.seconds);
    };
    rp.openMeetingsPage = [p] { p->openMeetingsPage(); };
    rp.applicationsUsingMicrophone = [audio] {
        return audioprocesses::applicationsUsingMicrophone(audio->processes(), ownProcessId());
    };
    parts->recorder = std::make_unique<CallRecorder>(std::move(rp));

    MeetingDetector::Parts dp;
    dp.defaults = &app.defaults();
    dp.clock = &app.clock();
    dp.scheduler = &app.scheduler();
    FrontmostApplication *applications = &app.frontmostApplication();
    Accessibility *accessibility = &app.accessibility();
    dp.sample = [audio, applications, accessibility](std::function<void(MeetingDetector::Sample)> done) {
        // The tab in front: a web browser other than this program, its focused
        // document's address read through the accessibility layer (0.3 s at most).
        std::optional<RunningApplication> browser = applications->frontmost();
        if (browser && (browser->pid == ownProcessId() || !classification::isWebBrowser(*browser)))
            browser.reset();
        // No tab to read and the sound server's last answer at hand (the
        // common tick at rest): answered at once, with no task and no worker.
        if (!browser)
            if (const auto known = audio->knownProcesses()) {
                MeetingDetector::Sample sample;
                sample.microphoneUsers = audioprocesses::applicationsUsingMicrophone(*known, ownProcessId());
                done(std::move(sample));
                return;
            }
        auto sampled = [](std::shared_ptr<CallAudio> audio, Accessibility *accessibility,
                          std::optional<RunningApplication> browser,
                          std::function<void(MeetingDetector::Sample)> done) -> QCoro::Task<> {
            MeetingDetector::Sample sample;
            if (browser) {
                sample.browser = audioprocesses::Target{
                    browser->pid, browser->desktopId.isEmpty() ? browser->name : browser->desktopId};
                auto read = browserpage::focusedDocumentURL(*accessibility, browser->pid, kFocusedDocumentTimeoutMs);
                sample.url = co_await std::move(read);
            }
            // What the sound server last told holds while it announced no
            // change (no wake-up of a worker at rest); else it is asked on a worker.
            if (const auto known = audio->knownProcesses()) {
                sample.microphoneUsers = audioprocesses::applicationsUsingMicrophone(*known, ownProcessId());
            } else {
                auto users = QtConcurrent::run([audio] {
                    return audioprocesses::applicationsUsingMicrophone(audio->processes(), ownProcessId());
                });
                sample.microphoneUsers = co_await std::move(users);
            }
            done(std::move(sample));
        };
        startDetached(sampled(audio, accessibility, std::move(browser), std::move(done)),
                      QStringLiteral("[CallsWiring] sample"));
    };
    dp.isRecording = [p] { return p->recorder->isRecording(); };
    dp.record = [p](const CallRecorder::Call &call) {
        p->recorder->start(call);
        return p->recorder->isRecording();
    };
    dp.showPrompt = [p](const MeetingDetector::Prompt &prompt) { p->prompt(prompt); };
    dp.postCard = [p](const MeetingDetector::Card &card) -> QString {
        CompactNotificationController *c = p->cards();
        if (!c) {
            verboseLog(QStringLiteral("[CallsWiring] notification cards: not available (%1)").arg(card.message));
            return {};
        }
        CompactNotificationController::Request request;
        request.message = card.message;
        request.icon = c->appIcon();
        request.actionTitle = card.actionTitle;
        request.action = card.action;
        request.duration = card.seconds;
        return c->post(std::move(request)).toString();
    };
    dp.dismissCard = [p](const QString &id) {
        if (CompactNotificationController *c = p->cards())
            c->dismiss(QUuid::fromString(id));
    };
    dp.openMeetingsPage = [p](const QString &askedCall) { p->openMeetingsPage(MeetingsRequest{askedCall}); };
    Pasteboard *pasteboard = &app.pasteboard();
    dp.clipboardText = [pasteboard] { return pasteboard->plainText(); };
    MeetingsStore *store = &app.meetings();
    dp.refreshUpcoming = [store] { return store->refreshUpcoming(); };
    dp.upcoming = [store] { return store->upcoming(); };
    dp.refreshMeetings = [store] { return store->refreshMeetings(); };
    dp.meetings = [store] { return store->meetings(); };
    dp.sendNotetaker = [store](QString url) { return store->sendNotetaker(std::move(url)); };
    // The detector rests after a tick that saw nobody while the sound server
    // announces its changes and the window manager another active window (a
    // browser coming in front has its tab read again on the 4 s tick). The
    // window watch is made at the first rest, not at the launch.
    if (app.desktop() == AppServices::Desktop::Real) {
        auto watch = std::make_shared<std::optional<bool>>(); // made and available, once tried
        dp.quietFor = [audio, watch, p]() -> std::optional<qint64> {
            if (!*watch) {
                auto *events = new XActiveWindowEvents(QByteArray(), p->detector.get());
                *watch = events->isAvailable();
                if (**watch)
                    QObject::connect(events, &XActiveWindowEvents::activeWindowChanged, p->detector.get(),
                                     &MeetingDetector::wake);
            }
            if (!**watch)
                return qint64(0); // another window in front would go unnoticed: no rest
            return audio->answerHoldsForMs();
        };
    }
    parts->detector = std::make_unique<MeetingDetector>(std::move(dp));
    QPointer<MeetingDetector> woken(parts->detector.get());
    audio->setChangeListener([woken] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [woken] {
                if (woken)
                    woken->wake();
            },
            Qt::QueuedConnection);
    });

    parts->recordings = std::make_unique<RecorderCallRecordings>(*parts->recorder, *parts->uploads);
    parts->meetings = &app.meetings();
    parts->meetings->setCallRecordings(parts->recordings.get());
    return parts;
}

std::unique_ptr<Feature> callRecordingFeature(std::shared_ptr<CallsParts> parts)
{
    return std::make_unique<CallRecordingFeature>(std::move(parts));
}

std::unique_ptr<Feature> meetingDetectorFeature(std::shared_ptr<CallsParts> parts)
{
    return std::make_unique<MeetingDetectorFeature>(std::move(parts));
}

} // namespace wiring
