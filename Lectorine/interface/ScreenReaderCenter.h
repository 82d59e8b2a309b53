#pragma once
// The reader center: reads the selection of the application in front when the
// user presses the reader's key, chooses the voice route, starts the
// narrator, shows the reader bar's state (notice, status, busy, visibility)
// and hides it 0.6 s after a reading ends. The bar's widget paints this
// object and calls its intents.

#include "Lectorine/engine/ReaderVoice.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/interface/ScreenReaderHost.h"
#include "Lectorine/interface/ScreenSelection.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class DistributedNotifications;
class FrontmostApplication;
class ReaderBus;
class HotkeyGrabber;
class LanguageGuess;
class ReaderHotKey;
class Scheduler;
class ScreenReaderSettings;
class ScreenSelectionReader;

class ScreenReaderCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString notice READ notice NOTIFY barStateChanged)
    Q_PROPERTY(QString status READ status NOTIFY barStateChanged)
    Q_PROPERTY(bool barVisible READ barVisible NOTIFY barStateChanged)
public:
    static constexpr int kNoticeMs = 4000;
    static constexpr int kHideAfterEndMs = 600;
    static constexpr int kSpeedSettleMs = 200;
    static inline const QString kChangedNotification = QStringLiteral("marrowfen.screenreader.changed");
    static inline const QString kSiblingDisplayName = QStringLiteral("Vellumtide");

    struct Roles {
        ScreenReaderSettings *settings = nullptr;
        ScreenNarrator *narrator = nullptr;
        LanguageGuess *language = nullptr;
        FrontmostApplication *frontmost = nullptr;
        ScreenSelectionReader *selection = nullptr;
        HotkeyGrabber *hotkeys = nullptr; // none: no key
        // The sibling reader (none: there is none) and the notice both
        // readers post when one becomes active or inactive.
        ReaderBus *sibling = nullptr;
        DistributedNotifications *notifications = nullptr;
        Scheduler *scheduler = nullptr;
        // The accessibility service answers.
        std::function<bool()> trusted;
        // Whether a cloud voice key is saved (read off the GUI thread).
        std::function<QCoro::Task<bool>()> hasCloudKey;
        // The sibling reader answers on its speech socket (the browser voices
        // through it, without a start of our own).
        std::function<bool()> siblingRoute;
        // The browser voices' route, when one answers: none on this desktop
        // unless a speech browser was found.
        std::function<QCoro::Task<bool>()> browserRoute;
        // Whether the browser route is installed at all (chooses the notice).
        std::function<bool()> browserInstalled;
        qint64 ownPid = 0;
    };

    explicit ScreenReaderCenter(Roles roles, QObject *parent = nullptr);
    ~ScreenReaderCenter() override;

    // Once: takes the host, registers its default, applies the settings.
    void start(ScreenReaderHost host);
    // Follows the settings and the sibling: the reader is active while it is
    // on and the sibling reader is not reading for the apps; the key is held
    // only while it is active, and a change of that is announced.
    void applySettings();
    // The sibling's name while this reader stands aside for it.
    std::optional<QString> deferralTarget() const;
    std::optional<QString> deferringTo() const { return m_deferringTo; }
    bool isActive() const { return m_active; }
    void readSelection(bool fromHotKey);
    // Reads a given text (no source in another application).
    void read(const QString &text);
    // Stops the reading and hides the bar.
    void close();
    void showNotice(const QString &text, bool opensSettings);
    // The bar's click on a notice that offers the settings.
    void noticeClicked();
    QCoro::Task<std::optional<ScreenNarrator::Route>> chooseRoute();
    ReaderVoice voiceFor(const QString &text) const;
    QList<ReaderVoice> voiceChoices() const;
    void setVoice(const QString &name);
    void changeSpeed(double speed);

    QString notice() const { return m_notice; }
    bool noticeOpensSettings() const { return m_noticeOpensSettings; }
    QString status() const { return m_status; }
    bool isCapturing() const { return m_capturing; }
    bool busy() const { return !m_notice.isEmpty() || !m_status.isEmpty() || m_capturing; }
    bool barVisible() const { return m_barVisible; }
    std::optional<qint64> sourcePid() const { return m_sourcePid; }
    const ScreenSelection &selection() const { return m_selection; }
    bool keyHeld() const;
    ScreenReaderSettings &settings() const { return *m_roles.settings; }
    ScreenNarrator &narrator() const { return *m_roles.narrator; }
    const ScreenReaderHost &host() const { return m_host; }

Q_SIGNALS:
    void barStateChanged();
    // The key could not be registered: the grabber's status.
    void keyRefused(int status);

private:
    QCoro::Task<void> capture(qint64 pid, bool fromHotKey);
    QCoro::Task<void> startReading(ScreenSelection selection, std::optional<qint64> pid);
    void begin(const ScreenSelection &selection, std::optional<qint64> pid, ScreenNarrator::Route route);
    void showBar(std::optional<qint64> pid);
    void hideBar();
    void setStatus(const QString &status);
    void setCapturing(bool capturing);
    void readingChanged(bool reading);
    void cancelTimer(quint64 &timer);

    Roles m_roles;
    ScreenReaderHost m_host;
    bool m_started = false;
    bool m_active = false;
    std::optional<QString> m_deferringTo;
    std::unique_ptr<ReaderHotKey> m_key;
    QString m_notice;
    bool m_noticeOpensSettings = false;
    QString m_status;
    bool m_capturing = false;
    bool m_barVisible = false;
    std::optional<qint64> m_sourcePid;
    ScreenSelection m_selection;
    quint64 m_noticeTimer = 0;
    quint64 m_hideTimer = 0;
    quint64 m_speedTimer = 0;
};
