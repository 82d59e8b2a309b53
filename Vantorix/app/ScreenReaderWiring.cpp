#include "app/ScreenReaderWiring.h"

#include "app/AccountWiring.h"
#include "app/AgentWiring.h"
#include "app/AppServices.h"
#include "app/ClipboardStoreWiring.h"
#include "app/HotkeyWiring.h"
#include "app/LocalModelsWiring.h"
#include "app/Pages.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/AzureSynthesizer.h"
#include "Lectorine/engine/EdgeBrowser.h"
#include "Lectorine/engine/EdgeLocator.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ScreenArticle.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/SiblingSpeechLink.h"
#include "Lectorine/interface/ArticleOffer.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/ScreenSelectionReader.h"
#include "Lectorine/interface/SelectionCopy.h"
#include "Lectorine/interface/views/ArticleReadButtonPanel.h"
#include "Lectorine/interface/views/ScreenReaderBarPanel.h"
#include "Lectorine/interface/views/SelectionReadButtonPanel.h"
#include "Lectorine/interface/views/WordHighlightWindow.h"
#include "agent/SpeechService.h"
#include "agent/core/AgentSettings.h"
#include "desktop/views/DesktopPages.h"
#include "desktop/DesktopNavigation.h"
#include "foundation/FileLog.h"
#include "Holdwell/store/ClipboardMonitor.h"
#include "insertion/AppClassification.h"
#include "localmodels/LocalSpeech.h"
#include "screenreader/LocalReaderVoice.h"
#include "screenreader/PdfReadAloudModel.h"
#include "app/HeapRelease.h"
#include "screenreader/ReadAloudSettingsModel.h"
#include "screenreader/views/PdfReadAloudPage.h"
#include "screenreader/views/ReadAloudSettingsSection.h"
#include "settings/core/SettingsSectionSlots.h"
#include "settings/pages/SettingsRequest.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/OnDemandEventMonitorSource.h"
#include "platform/SecretStore.h"
#include "platform/UrlOpener.h"
#include "platform/UserDefaults.h"
#include "platform/audio/linux/LinuxClipPlayer.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/PointerClicks.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"
#include "platform/desktop/linux/XActiveWindowEvents.h"
#include "platform/desktop/linux/XInputEventMonitorSource.h"
#include "platform/desktop/AccessibleTree.h"
#include "platform/hotkeys/HotkeyGrabber.h"
#include "platform/linux/DBusAccessibilityStatus.h"
#include "platform/linux/DBusDistributedNotifications.h"
#include "platform/linux/DBusReaderBus.h"
#include "platform/linux/TextcatLanguageGuess.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroFuture>
#include <QGuiApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace wiring {

void useLocalSpeech(UserDefaults &defaults, const QString &origin)
{
    settings::write(defaults, readersettings::kLocalSpeechURL, origin);
}

void useSpeechBrowser(UserDefaults &defaults, const QString &path)
{
    settings::write(defaults, readersettings::kSpeechBrowserPath, path);
}

namespace {

// The speech browser to start: the one given with --speech-browser (and no
// other when that one cannot run), else the vendor's where installed. The
// program never switches the browser's sandbox off.
std::optional<EdgeBrowser::Launch> speechBrowserLaunch(UserDefaults &defaults)
{
    const std::optional<QString> executable = edgelocator::executable(
        settings::read(defaults, readersettings::kSpeechBrowserPath));
    if (!executable)
        return std::nullopt;
    EdgeBrowser::Launch launch;
    launch.executable = *executable;
    launch.profileFolder = edgelocator::profileFolder();
    return launch;
}

// The desktop's PRIMARY selection: what the user selected last, anywhere. It
// counts only when the application in front (`pid`) made it: another
// window's old selection is not what the user means to hear.
std::optional<QString> primarySelection(FrontmostApplication &applications, qint64 pid)
{
    auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!gui || !QGuiApplication::clipboard()->supportsSelection())
        return std::nullopt;
    auto *x11 = dynamic_cast<LinuxFrontmostApplication *>(&applications);
    const std::optional<qint64> owner = x11 ? x11->primaryOwnerPid() : std::nullopt;
    if (!owner || *owner != pid) {
        verboseLog(QStringLiteral("[ScreenReaderWiring] the primary selection is not the front application's: "
                                  "not read"));
        return std::nullopt;
    }
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Selection);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

class ScreenReader : public Feature {
public:
    ScreenReader(AppServices &app, TrayDictation &dictation, std::shared_ptr<ClipboardStoreParts> clipboard)
        : m_app(app), m_dictation(dictation), m_clipboard(clipboard)
    {}
    ~ScreenReader() override { stop(); }

    QString name() const override { return QStringLiteral("screen reader"); }

    void start() override
    {
        if (m_center)
            return;
        UserDefaults &defaults = m_app.defaults();
        m_settings = std::make_unique<ScreenReaderSettings>(defaults);
        m_keys = std::make_unique<AzureKeyStore>(m_app.secrets());
        const QString localOrigin = settings::read(defaults, readersettings::kLocalSpeechURL);
        const AzureEndpoints endpoints = AzureEndpoints::fromLocalOrigin(localOrigin);
        if (!localOrigin.isEmpty() && !endpoints.localOrigin)
            verboseLog(QStringLiteral("[ScreenReaderWiring] the local speech origin is not loopback http: ignored"));
        AzureKeyStore *keys = m_keys.get();
        m_cloud = std::make_unique<AzureSynthesizer>([keys] { return keys->readKey(); }, defaults, endpoints,
                                                     m_app.scheduler());
        m_language = std::make_unique<TextcatLanguageGuess>();
        m_sibling = std::make_unique<SiblingSpeechLink>(SiblingSpeechLink::defaultSocketPath());
        UserDefaults *store = &defaults;
        m_browser = std::make_unique<EdgeBrowser>([store] { return speechBrowserLaunch(*store); }, m_app.scheduler());
        m_sibling->setBrowser(m_browser.get());
        ScreenNarrator::Roles narratorRoles;
        narratorRoles.link = m_sibling.get();
        narratorRoles.cloud = m_cloud.get();
        // The program's own voice reads where neither of the Microsoft voices can.
        m_local = std::make_unique<LocalReaderVoice>(m_app.localVoice().speech().synthesis(), [store] {
            return settings::read(*store, agentsettings::kKokoroVoice);
        });
        narratorRoles.local = m_local.get();
        narratorRoles.scheduler = &m_app.scheduler();
        narratorRoles.makePlayer = [] { return std::unique_ptr<ClipPlayer>(std::make_unique<LinuxClipPlayer>()); };
        m_narrator = std::make_unique<ScreenNarrator>(narratorRoles);
        // The application's own copy, the last way to its selection: the
        // clipboard history skips it while it is on the clipboard.
        ClipboardStoreParts *history = m_clipboard.get();
        SelectionCopy::Hooks concealing;
        concealing.conceal = [history] {
            if (ClipboardMonitor *monitor = history->existingMonitor())
                monitor->pausePolling();
        };
        concealing.reveal = [history] {
            if (ClipboardMonitor *monitor = history->existingMonitor())
                monitor->resumePolling();
        };
        m_copy = std::make_unique<SelectionCopy>(
            m_app.pasteboard(), m_app.keySender(), m_app.scheduler(),
            SelectionCopy::Sources{m_app.frontmostApplication(), classification::isTerminal}, concealing);
        FrontmostApplication *applications = &m_app.frontmostApplication();
        m_selection = std::make_unique<ScreenSelectionReader>(
            m_app.accessibility(), [applications](qint64 pid) { return primarySelection(*applications, pid); },
            m_copy.get());

        ScreenReaderCenter::Roles roles;
        roles.settings = m_settings.get();
        roles.narrator = m_narrator.get();
        roles.language = m_language.get();
        roles.frontmost = &m_app.frontmostApplication();
        roles.selection = m_selection.get();
        DictationShell *shell = m_dictation.shell();
        if (shell && shell->hotkeys)
            roles.hotkeys = shell->hotkeys->grabber.get();
        roles.scheduler = &m_app.scheduler();
        // Other applications' text is read only while the desktop's
        // accessibility is on (its settings switch); the service answering
        // is not enough.
        m_a11yStatus = std::make_unique<DBusAccessibilityStatus>();
        DBusAccessibilityStatus *status = m_a11yStatus.get();
        roles.trusted = [app = &m_app, status] { return app->accessibility().isTrusted() && status->isOn(); };
        SiblingSpeechLink *sibling = m_sibling.get();
        roles.siblingRoute = [sibling] { return sibling->connectToSibling(); };
        auto notices = std::make_unique<DBusDistributedNotifications>();
        if (notices->isConnected()) {
            auto bus = std::make_unique<DBusReaderBus>();
            DBusReaderBus *watched = bus.get();
            // The sibling announces a change of its reader: read its answer again.
            notices->observe(ScreenReaderCenter::kChangedNotification, watched, [watched] { watched->refresh(); });
            m_readerBus = std::move(bus);
            m_notices = std::move(notices);
        } else {
            verboseLog(QStringLiteral("[ScreenReaderWiring] no session bus: no sibling reader is told or heard"));
            m_readerBus = std::make_unique<NoReaderBus>();
            m_notices = std::make_unique<NoDistributedNotifications>();
        }
        roles.sibling = m_readerBus.get();
        roles.notifications = m_notices.get();
        // The key from the keyring once; then from what the program's secret
        // store kept, with no thread between the key press and the route.
        roles.hasCloudKey = [keys]() -> QCoro::Task<bool> {
            QCoro::Task<std::optional<QString>> reading = keys->readKey();
            co_return (co_await reading).has_value();
        };
        // No speech browser ships with this desktop: unless one is installed
        // or given with --speech-browser, the browser route is "not
        // installed" and the cloud voice reads when a key is saved.
        EdgeBrowser *browser = m_browser.get();
        roles.browserInstalled = [browser] { return browser->isInstalled(); };
        LocalReaderVoice *local = m_local.get();
        roles.localVoice = [local] { return local->isAvailable(); };
        roles.browserRoute = [browser]() -> QCoro::Task<bool> {
            QCoro::Task<bool> starting = browser->start();
            co_return co_await starting;
        };
        roles.ownPid = QCoreApplication::applicationPid();
        roles.accessibility = &m_app.accessibility();
        roles.defaults = &defaults;
        roles.clock = &m_app.clock();
        roles.clicks = &m_app.pointerClicks();
        // The desktop's wheel, watched only while a reading follows its words.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            m_events = std::make_unique<OnDemandEventMonitorSource>(
                [clock = &m_app.clock()]() -> std::unique_ptr<EventMonitorSource> {
                    auto x = std::make_unique<XInputEventMonitorSource>(*clock);
                    if (!x->isAvailable())
                        return nullptr;
                    return x;
                });
        else
            m_events = std::make_unique<UnavailableEventMonitorSource>();
        roles.events = m_events.get();
        m_center = std::make_unique<ScreenReaderCenter>(roles);
        QObject::connect(status, &DBusAccessibilityStatus::changed, m_center.get(),
                         [center = m_center.get()] { center->refreshTrust(); });
        m_center->start(host());
        followOwnSpeech();
        offerArticles();

        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            // The reader's bar, its word mark and its selection button are
            // made when the reader first asks for them (the first reading, a
            // selection): a launch makes no window it does not show. Each
            // follows the state at once when made.
            ScreenReaderCenter *reader = m_center.get();
            QObject::connect(reader, &ScreenReaderCenter::barStateChanged, reader, [this, reader] {
                if (!m_bar && reader->barVisible())
                    m_bar = std::make_unique<ScreenReaderBarPanel>(*reader);
            });
            QObject::connect(reader, &ScreenReaderCenter::markChanged, reader, [this, reader] {
                if (!m_mark && reader->mark()) {
                    m_mark = std::make_unique<WordHighlightWindow>(*reader, reader->host().accent);
                    m_mark->moveTo(reader->mark());
                }
            });
            QObject::connect(reader, &ScreenReaderCenter::buttonChanged, reader, [this, reader] {
                if (!m_button && reader->buttonPoint())
                    m_button = std::make_unique<SelectionReadButtonPanel>(*reader, reader->host().accent);
            });
            // The article button likewise, at its first offer: a launch that
            // shows no text reads no font.
            QObject::connect(m_articles.get(), &ArticleOffer::offerChanged, m_articles.get(), [this] {
                if (!m_articleButton && m_articles->shown())
                    m_articleButton = std::make_unique<ArticleReadButtonPanel>(*m_articles, m_center->host().accent);
            });
            m_model = std::make_unique<ReadAloudSettingsModel>(
                *m_settings, *m_keys, [this, endpoints](QString key, QString region) -> QCoro::Task<void> {
                    QCoro::Task<void> check = azurespeech::checkKey(m_app.network(), m_app.scheduler(), endpoints, key,
                                                                    region);
                    co_await check;
                });
            m_model->setVoices({[browser] { return browser->isInstalled(); },
                                [local] { return local->isAvailable() ? local->name() : QString(); }});
            QPointer<ScreenReaderCenter> center(m_center.get());
            ScreenReaderSettings *s = m_settings.get();
            ReadAloudSettingsModel *model = m_model.get();
            m_app.settingsSections().set(SettingsSlot::ReadAloud, [center, s, model]() -> QWidget * {
                return center ? new ReadAloudSettingsSection(*s, *center, *model) : nullptr;
            });
        }
        verboseLog(QStringLiteral("[ScreenReaderWiring] reader %1")
                       .arg(m_settings->enabled() ? QStringLiteral("on") : QStringLiteral("off")));
    }

    bool hasSomethingToStop() const override { return m_center != nullptr; }

    // The reader's speech ends with the program: the narrator stops, the
    // socket of a cloud synthesis closes and the key is released.
    void stop() override
    {
        if (!m_center)
            return;
        m_app.settingsSections().set(SettingsSlot::ReadAloud, {});
        m_center->close();
        m_mark.reset();
        m_button.reset();
        m_articleButton.reset();
        m_activeWindow.reset();
        m_articles.reset();
        m_bar.reset();
        m_center.reset();
        m_a11yStatus.reset();
        m_events.reset();
        m_model.reset();
        m_notices.reset();
        m_readerBus.reset();
        m_narrator.reset();
        m_selection.reset();
        m_copy.reset();
        m_sibling.reset();
        if (m_browser)
            m_browser->shutdown();
        m_browser.reset();
        if (m_cloud)
            m_cloud->cancelAll();
        m_cloud.reset();
        if (m_local)
            m_local->cancelAll();
        m_local.reset();
    }

    Busy busy() const override { return m_narrator && m_narrator->isReading() ? Busy::Busy : Busy::No; }

private:
    ScreenReaderHost host()
    {
        ScreenReaderHost h;
        h.name = QStringLiteral("Vantorix");
        h.accent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
        h.enabledByDefault = false;
        AppServices *app = &m_app;
        h.willRead = [app] {
            if (SpeechService *system = app->voiceAgent().speech())
                system->stop();
            app->localVoice().speech().stop();
        };
        TrayDictation *dictation = &m_dictation;
        h.openSettings = [dictation] {
            if (DictationShell *d = dictation->shell(); d && d->navigation)
                d->navigation->open(AppTab::Settings, SettingsRequest{SettingsPane::ReadAloud});
        };
        h.ownSelection = [] { return std::optional<QString>(); };
        return h;
    }

    // The offer to read a browser page's article, found through the
    // browser's accessibility tree on the accessibility service's thread.
    void offerArticles()
    {
        auto finder = std::make_shared<ScreenArticle>(m_app.clock());
        Accessibility *accessibility = &m_app.accessibility();
        ArticleOffer::Roles roles;
        roles.settings = m_settings.get();
        roles.frontmost = &m_app.frontmostApplication();
        roles.scheduler = &m_app.scheduler();
        roles.ownPid = QCoreApplication::applicationPid();
        DBusAccessibilityStatus *status = m_a11yStatus.get();
        roles.trusted = [accessibility, status] { return accessibility->isTrusted() && status->isOn(); };
        QPointer<ScreenReaderCenter> center(m_center.get());
        roles.active = [center] { return center && center->isActive(); };
        roles.reading = [center] { return center && center->narrator().isReading(); };
        roles.selectionButtonShown = [center] { return center && center->buttonPoint().has_value(); };
        roles.isBrowser = [](const QString &desktopId, const QString &executable) {
            return ScreenArticle::isBrowser(desktopId) || ScreenArticle::isBrowser(executable);
        };
        roles.find = [finder, accessibility](qint64 pid) -> QCoro::Task<std::optional<ArticleOffer::Found>> {
            QFuture<std::optional<ArticleOffer::Found>> walking = QtConcurrent::run([finder, accessibility, pid] {
                std::optional<ArticleOffer::Found> out;
                accessibility->readTree([&](AccessibleTree &tree) {
                    if (const std::optional<ScreenArticle::Found> f = finder->find(tree, pid))
                        out = ArticleOffer::Found{f->page, f->view};
                });
                return out;
            });
            co_return co_await walking;
        };
        roles.articleText = [finder, accessibility](qint64 pid) -> QCoro::Task<std::optional<QString>> {
            QFuture<std::optional<QString>> walking = QtConcurrent::run([finder, accessibility, pid] {
                std::optional<QString> out;
                accessibility->readTree([&](AccessibleTree &tree) {
                    if (const std::optional<ScreenArticle::Text> t = finder->selection(tree, pid))
                        out = t->text.mid(t->start);
                });
                return out;
            });
            co_return co_await walking;
        };
        roles.read = [center](const QString &text, qint64 pid) {
            if (center)
                center->readArticle(text, pid);
        };
        roles.notice = [center](const QString &text) {
            if (center)
                center->showNotice(text, false);
        };
        m_articles = std::make_unique<ArticleOffer>(roles);
        ArticleOffer *offer = m_articles.get();
        // The reader turning on or off (its key follows the same change).
        QObject::connect(m_center.get(), &ScreenReaderCenter::barStateChanged, offer, [this, offer] {
            offer->follow();
            watchActiveWindowWhileOffered();
        });
        QObject::connect(m_settings.get(), &ScreenReaderSettings::enabledChanged, offer, [this, offer] {
            offer->follow();
            watchActiveWindowWhileOffered();
        });
        // The selection's button replaces the offer; another application in
        // front is checked at once, not at the next tick.
        QObject::connect(m_center.get(), &ScreenReaderCenter::buttonChanged, offer,
                         [offer] { offer->selectionButtonChanged(); });
        offer->follow();
        watchActiveWindowWhileOffered();
    }

    // The active window's changes (an X connection of their own) are
    // watched from the first time the reader offers articles: a reader that
    // is off offers none, and its offer's checks start with it.
    void watchActiveWindowWhileOffered()
    {
        if (m_activeWindow || !m_articles || !m_center || !m_settings->offersArticles() || !m_center->isActive()
            || QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        ArticleOffer *offer = m_articles.get();
        m_activeWindow = std::make_unique<XActiveWindowEvents>();
        if (m_activeWindow->isAvailable())
            QObject::connect(m_activeWindow.get(), &XActiveWindowEvents::activeWindowChanged, offer,
                             [offer] { offer->activeWindowChanged(); });
        else
            verboseLog(QStringLiteral("[ScreenReaderWiring] the active window's changes are not announced: "
                                      "the article offer follows them at its checks only"));
    }

    // The program's own speech and the reader never talk at once: when either
    // of its voices starts, a reading stops.
    void followOwnSpeech()
    {
        QPointer<ScreenReaderCenter> center(m_center.get());
        ScreenNarrator *narrator = m_narrator.get();
        const auto speaking = [center, narrator] {
            if (center && narrator->isReading())
                center->close();
        };
        if (SpeechService *system = m_app.voiceAgent().speech())
            QObject::connect(system, &SpeechService::isSpeakingChanged, m_center.get(), [speaking](bool on) {
                if (on)
                    speaking();
            });
        LocalSpeech *local = &m_app.localVoice().speech();
        QObject::connect(local, &LocalSpeech::isSpeakingChanged, m_center.get(), [local, speaking] {
            if (local->isSpeaking())
                speaking();
        });
    }

    AppServices &m_app;
    TrayDictation &m_dictation;
    std::shared_ptr<ClipboardStoreParts> m_clipboard; // the shared history, kept while the reader lives
    std::unique_ptr<ScreenReaderSettings> m_settings;
    std::unique_ptr<AzureKeyStore> m_keys;
    std::unique_ptr<AzureSynthesizer> m_cloud;
    std::unique_ptr<LocalReaderVoice> m_local;
    std::unique_ptr<TextcatLanguageGuess> m_language;
    std::unique_ptr<SiblingSpeechLink> m_sibling;
    std::unique_ptr<EdgeBrowser> m_browser;
    std::unique_ptr<ReaderBus> m_readerBus;
    std::unique_ptr<DistributedNotifications> m_notices;
    std::unique_ptr<ScreenNarrator> m_narrator;
    std::unique_ptr<SelectionCopy> m_copy;
    std::unique_ptr<ScreenSelectionReader> m_selection;
    std::unique_ptr<DBusAccessibilityStatus> m_a11yStatus;
    std::unique_ptr<ScreenReaderCenter> m_center;
    std::unique_ptr<ScreenReaderBarPanel> m_bar;
    std::unique_ptr<WordHighlightWindow> m_mark;
    std::unique_ptr<SelectionReadButtonPanel> m_button;
    std::unique_ptr<EventMonitorSource> m_events;
    std::unique_ptr<XActiveWindowEvents> m_activeWindow;
    std::unique_ptr<ArticleOffer> m_articles;
    std::unique_ptr<ArticleReadButtonPanel> m_articleButton;
    std::unique_ptr<ReadAloudSettingsModel> m_model;
};

} // namespace

void addReaderPage(DesktopPages &pages, PageParts &parts)
{
    AppServices *app = &parts.account.app();
    auto *holder = new QObject(&parts.owner);
    auto kept = std::make_shared<QPointer<PdfReadAloudModel>>();
    DesktopPage page;
    page.make = [app, holder, kept](const PageActions &) -> QWidget * {
        if (!*kept) {
            LocalSpeech *speech = &app->localVoice().speech();
            const QString kokoroVoice = settings::read(app->defaults(), agentsettings::kKokoroVoice);
            PdfReadAloudModel::Voice voice;
            // Kokoro where it is installed, else the flite voice every install has.
            const auto engine = [speech] {
                return speech->isInstalled(LocalSpeech::Engine::kokoro) ? LocalSpeech::Engine::kokoro
                                                                        : LocalSpeech::Engine::flite;
            };
            voice.installed = [speech, engine] { return speech->isInstalled(engine()); };
            voice.speak = [speech, engine, kokoroVoice](const QString &text,
                                                        std::function<void(const QString &, double)> chunkHeard,
                                                        std::function<void()> finished) {
                const LocalSpeech::Engine e = engine();
                speech->speak(text, e, e == LocalSpeech::Engine::kokoro ? kokoroVoice : QString(),
                              std::move(chunkHeard), std::move(finished));
            };
            voice.stop = [speech] { speech->stop(); };
            *kept = new PdfReadAloudModel(voice, app->scheduler(), {}, holder);
            // The PDF library's memory handed back after each import, as after a
            // copy too large to keep.
            auto release = std::make_shared<HeapRelease>(app->scheduler(), HeapRelease::processHooks());
            QObject::connect(*kept, &PdfReadAloudModel::importEnded, *kept, [release] { release->releaseWhenQuiet(); });
        }
        UrlOpener *opener = &app->urlOpener();
        return new PdfReadAloudPage(**kept, [opener](const QUrl &file) { opener->open(file); });
    };
    page.kept = true;
    pages.add(AppTab::Reader, std::move(page));
}

std::unique_ptr<Feature> screenReaderFeature(const FeatureContext &context,
                                             std::shared_ptr<ClipboardStoreParts> clipboard)
{
    return std::make_unique<ScreenReader>(context.services, context.dictation, std::move(clipboard));
}

} // namespace wiring
