#pragma once
// The reader center: reads the selection of the application in front when the
// user presses the reader's key, chooses the voice route, starts the
// narrator, shows the reader bar's state (notice, status, busy, visibility)
// and hides it 0.6 s after a reading ends. While it reads a passage of
// another application it follows the spoken word there (the mark the word
// highlight window draws) and scrolls it into view unless the user scrolled
// lately: with the wheel at the pointer where it rests over the source's
// text, else by asking the application. The bar's and the highlight's
// widgets paint this object and call its intents.

#include "Lectorine/engine/ReaderVoice.h"
#include "Lectorine/engine/ScreenNarrator.h"
#include "Lectorine/interface/ScreenReaderHost.h"
#include "Lectorine/interface/ScreenSelection.h"
#include "Lectorine/interface/ScreenTextAnchor.h"
#include "platform/EventMonitorSource.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class DistributedNotifications;
class PointerClicks;
class UserDefaults;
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
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustChanged)
public:
    static constexpr int kNoticeMs = 4000;
    static constexpr int kHideAfterEndMs = 600;
    static constexpr int kSpeedSettleMs = 200;
    static constexpr int kFollowMs = 300;
    // Auto-scroll keeps still this long after the user scrolled, and scrolls
    // at most once in this gap.
    static constexpr int kUserScrollQuietMs = 4000;
    static constexpr int kAutoScrollGapMs = 800;
    // What one step of the wheel is taken to scroll, in pixels. Measured on
    // this desktop (Xvfb, XTest's button 5): a Qt text edit scrolls 60 (3
    // steps of 20), a Qt plain text edit 3 lines (about 45), a GTK 3 text
    // view its page's height to the power 2/3 (34 at 200 high, 54 at 400,
    // 84 at 775). Too few steps only leave the word lower for the next
    // scroll, too many push it out at the top: a step is taken for the most
    // a usual view scrolls, and a distance under one step is left to the
    // application's own scrolling.
    static constexpr double kWheelPixelsPerStep = 100;
    // The reader's own wheel steps come back from the desktop's monitor
    // within this long.
    static constexpr int kOwnWheelMs = 500;
    // Waiting for the accessibility service: every 2 s, about 3 minutes.
    static constexpr int kTrustPollMs = 2000;
    static constexpr int kTrustPolls = 90;
    // Gestures: a selection of this many words offers the "Read aloud"
    // button; a gesture settles within 1.2 s of the release, looked at
    // after 0.12 s and then every 0.1 s; a shown button's selection is
    // counted again every second.
    static constexpr int kButtonWords = 20;
    static constexpr int kClickWatchMs = 1200;
    static constexpr int kClickFirstLookMs = 120;
    static constexpr int kClickLookMs = 100;
    static constexpr int kButtonWatchMs = 1000;
    static constexpr int kDoubleClickMs = 400;
    // Presses seen this soon after the reader's own click are its own.
    static constexpr int kOwnClickMs = 300;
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
        // The program's own voice on this computer can read: the route when
        // neither the browser voices nor the cloud voice can (none: it cannot).
        std::function<bool()> localVoice;
        qint64 ownPid = 0;
        // Where a word of another application's text is on screen, and its
        // scrolling (none: no highlight, no scrolling).
        Accessibility *accessibility = nullptr;
        // The desktop's scroll wheel, watched while reading (none: the user's
        // scrolling is not seen).
        EventMonitorSource *events = nullptr;
        // Remembers that access was asked for once (none: asked every start).
        UserDefaults *defaults = nullptr;
        Clock *clock = nullptr;
        // Clicks a plain word of the passage when the source's selection
        // cannot be dropped otherwise (none: it is left), and turns the
        // wheel to scroll the reading (none: the application is asked to).
        PointerClicks *clicks = nullptr;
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
    // Reads a web page's article, the text the browser `pid` gives for it:
    // the mark follows its words on the page, which holds no selection.
    void readArticle(const QString &text, qint64 pid);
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

    // The accessibility service answers: other applications' text can be read.
    bool trusted() const { return m_trusted; }
    // Asks applications to expose their text (once recorded), then waits for
    // the service to answer.
    void askForAccess();
    // The settings' "Open Settings": the same request, and the wait.
    void openAccessibilitySettings();
    void refreshTrust();
    // Where the spoken word is on screen now (y down from the top of the
    // primary screen), while it shows in its application; none otherwise.
    std::optional<QRectF> mark() const { return m_mark; }
    // Looks the spoken word up again and moves the mark.
    void showCurrentWord();
    std::shared_ptr<const ScreenTextAnchor> anchor() const { return m_anchor; }
    // The user scrolled (the desktop's wheel, not ours).
    void userScrolled();
    // The desktop's wheel turned: the reader's own steps, else the user's.
    void wheelTurned();
    // A left button pressed or released in another application.
    void handleMouse(const MonitoredEvent &event);
    // Where the "Read aloud" button shows (next to the pointer), or none.
    std::optional<QPointF> buttonPoint() const { return m_button; }
    void hideButton();
    bool watchesClicks() const { return m_mouseMonitor != 0; }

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
    void trustChanged();
    void markChanged();
    void buttonChanged();

private:
    QCoro::Task<void> capture(qint64 pid, bool fromHotKey);
    QCoro::Task<void> startReading(ScreenSelection selection, std::optional<qint64> pid, bool releasesSelection = true);
    QCoro::Task<void> readOnPage(QString text, qint64 pid);
    void begin(const ScreenSelection &selection, std::optional<qint64> pid, ScreenNarrator::Route route);
    void showBar(std::optional<qint64> pid);
    void hideBar();
    void setStatus(const QString &status);
    void setCapturing(bool capturing);
    void readingChanged(bool reading);
    void cancelTimer(quint64 &timer);
    QCoro::Task<void> placeMark(std::shared_ptr<ScreenTextAnchor> anchor, WordRange range, int lookup);
    void autoScroll(const std::shared_ptr<ScreenTextAnchor> &anchor, const WordRange &range, const QRectF &word,
                    const QRectF &view);
    QCoro::Task<void> scrollIntoView(std::shared_ptr<ScreenTextAnchor> anchor, TextRange range);
    void setMark(std::optional<QRectF> mark);
    void startFollow();
    void stopFollow();
    void startScrollMonitor();
    void stopScrollMonitor();
    void startTrustPolling();
    QCoro::Task<void> releaseSelection(qint64 pid, std::shared_ptr<ScreenTextAnchor> anchor, ScreenSelection selection);
    QCoro::Task<bool> waitSelectionGone(qint64 pid, int tries);
    QCoro::Task<void> watchClick(std::shared_ptr<ScreenTextAnchor> passage, int clicks, QPointF at, qint64 pid);
    QCoro::Task<void> watchButton(qint64 pid, int generation);
    void showButton(QPointF at, qint64 pid);
    void watchMouse(bool on);
    bool frontIs(qint64 pid) const;
    void setTrusted(bool trusted);
    qint64 nowMs() const;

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
    bool m_trusted = false;
    quint64 m_trustTimer = 0;
    int m_trustPolls = 0;
    std::shared_ptr<ScreenTextAnchor> m_anchor;
    std::optional<QRectF> m_mark;
    int m_lookup = 0;
    quint64 m_followTimer = 0;
    quint64 m_scrollMonitor = 0;
    qint64 m_userScrolledMs = -1;
    qint64 m_autoScrolledMs = -1;
    int m_ownWheelSteps = 0;
    qint64 m_ownWheelUntilMs = -1;
    QRectF m_column;
    quint64 m_mouseMonitor = 0;
    quint64 m_buttonMonitor = 0;
    QPointF m_mouseDown;
    qint64 m_lastDownMs = -1;
    quint32 m_lastDownServerMs = 0; // the window system's time of that press, 0 when not told
    int m_clickCount = 0;
    int m_clicks = 0;
    std::optional<QPointF> m_button;
    int m_buttonGeneration = 0;
    qint64 m_ownClickUntilMs = -1;
};
