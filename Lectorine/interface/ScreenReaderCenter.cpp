#include "Lectorine/interface/ScreenReaderCenter.h"

#include "Lectorine/engine/MicrosoftVoices.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/ScreenVoices.h"
#include "Lectorine/interface/ReaderHotKey.h"
#include "Lectorine/interface/ScreenSelectionReader.h"
#include "Lectorine/interface/ScreenWordLookup.h"
#include "Lectorine/interface/core/ScreenGeometry.h"
#include "Lectorine/interface/core/ScreenWords.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "platform/Clock.h"
#include "platform/DistributedNotifications.h"
#include "platform/SchedulerSleep.h"
#include "platform/FrontmostApplication.h"
#include "platform/ReaderBus.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/PointerClicks.h"
#include "platform/desktop/Accessibility.h"

#include <QLineF>

#include <algorithm>
#include <cstdlib>
#include <QPointer>

ScreenReaderCenter::ScreenReaderCenter(Roles roles, QObject *parent) : QObject(parent), m_roles(std::move(roles))
{
    connect(m_roles.narrator, &ScreenNarrator::isReadingChanged, this, &ScreenReaderCenter::readingChanged);
    connect(m_roles.narrator, &ScreenNarrator::failed, this,
            [this](const QString &message) { showNotice(message, false); });
    connect(m_roles.narrator, &ScreenNarrator::audioStartedChanged, this, [this](bool started) {
        if (started)
            verboseLog(QStringLiteral("[ScreenReaderCenter] audio started"));
        showCurrentWord();
    });
    connect(m_roles.narrator, &ScreenNarrator::currentWordIndexChanged, this, [this](int word) {
        if (word >= 0)
            verboseLog(QStringLiteral("[ScreenReaderCenter] word %1").arg(word));
        showCurrentWord();
    });
    m_trusted = !m_roles.trusted || m_roles.trusted();
}

ScreenReaderCenter::~ScreenReaderCenter()
{
    cancelTimer(m_noticeTimer);
    cancelTimer(m_hideTimer);
    cancelTimer(m_speedTimer);
    cancelTimer(m_trustTimer);
    cancelTimer(m_followTimer);
    stopScrollMonitor();
    watchMouse(false);
}

void ScreenReaderCenter::watchMouse(bool on)
{
    if (on) {
        if (m_mouseMonitor || !m_roles.events)
            return;
        QPointer<ScreenReaderCenter> self(this);
        m_mouseMonitor = m_roles.events->addMonitor(MonitoredEvent::maskOf(MonitoredEvent::Type::LeftMouseDown)
                                                        | MonitoredEvent::maskOf(MonitoredEvent::Type::LeftMouseUp),
                                                    [self](const MonitoredEvent &e) {
                                                        if (self)
                                                            self->handleMouse(e);
                                                    });
        return;
    }
    if (m_mouseMonitor && m_roles.events)
        m_roles.events->removeMonitor(m_mouseMonitor);
    m_mouseMonitor = 0;
    hideButton();
}

bool ScreenReaderCenter::frontIs(qint64 pid) const
{
    const std::optional<RunningApplication> front = m_roles.frontmost->frontmost();
    return front && front->pid == pid;
}

void ScreenReaderCenter::handleMouse(const MonitoredEvent &event)
{
    const MonitoredEvent::Type type = event.type;
    const QPointF at = event.globalPosition;
    if (m_ownClickUntilMs >= 0 && nowMs() <= m_ownClickUntilMs)
        return;
    if (type == MonitoredEvent::Type::LeftMouseDown) {
        // Presses close together in time and place count up as one gesture. The
        // time between them is the window system's where it tells it: a busy
        // program reads a quick triple click late, its presses far apart.
        const qint64 now = nowMs();
        const bool serverTimes = event.serverTimeMs != 0 && m_lastDownServerMs != 0;
        const qint64 apart = serverTimes ? qint64(quint32(event.serverTimeMs - m_lastDownServerMs))
                                         : now - m_lastDownMs;
        const bool again = m_lastDownMs >= 0 && apart <= kDoubleClickMs && QLineF(at, m_mouseDown).length() <= 5;
        m_clickCount = again ? m_clickCount + 1 : 1;
        m_lastDownMs = now;
        m_lastDownServerMs = event.serverTimeMs;
        ++m_clicks;
        m_mouseDown = at;
        hideButton();
        return;
    }
    if (type != MonitoredEvent::Type::LeftMouseUp)
        return;
    const double moved = QLineF(m_mouseDown, at).length();
    if (!(m_clickCount > 1 || moved > 5) || (m_roles.trusted && !m_roles.trusted()))
        return;
    const std::optional<RunningApplication> front = m_roles.frontmost->frontmost();
    if (!front || front->pid == m_roles.ownPid)
        return;
    std::shared_ptr<ScreenTextAnchor> passage;
    if (m_clickCount == 2 && moved <= 5 && m_roles.narrator->isReading() && m_sourcePid == front->pid)
        passage = m_anchor;
    startDetached(watchClick(passage, m_clicks, at, front->pid), QStringLiteral("[ScreenReaderCenter] click"));
}

QCoro::Task<void> ScreenReaderCenter::watchClick(std::shared_ptr<ScreenTextAnchor> passage, int clicks, QPointF at,
                                                 qint64 pid)
{
    if (!m_roles.scheduler)
        co_return;
    QPointer<ScreenReaderCenter> self(this);
    const qint64 deadline = nowMs() + kClickWatchMs;
    co_await SchedulerSleep{*m_roles.scheduler, kClickFirstLookMs, this};
    while (self && m_clicks == clicks) {
        if (nowMs() >= deadline) {
            if (passage)
                verboseLog(
                    QStringLiteral("[ScreenReaderCenter] Double-click: no single word selected under the pointer"));
            co_return;
        }
        QCoro::Task<ScreenSelectionReader::Probe> probing = m_roles.selection->probe(pid);
        const ScreenSelectionReader::Probe probe = co_await probing;
        if (!self || m_clicks != clicks)
            co_return;
        if (passage) {
            // The double-clicked word: a single word whose box, grown by 8,
            // holds the pointer; until it is there, not yet.
            const bool single = probe.words == 1
                && std::none_of(probe.text.begin(), probe.text.end(), [](QChar c) { return c.isSpace(); });
            if (!single || !probe.bounds || !probe.range || !probe.bounds->adjusted(-8, -8, 8, 8).contains(at)) {
                co_await SchedulerSleep{*m_roles.scheduler, kClickLookMs, this};
                continue;
            }
            std::optional<int> word;
            if (sameElement(probe.element, passage->element)) {
                const qint64 source = probe.range->location - passage->start;
                const int d = source < 0 ? -1 : textanchor::textOffset(int(source), passage->insertions);
                if (d >= 0 && d < passage->text.size())
                    word = ScreenNarrator::wordIndex(d, passage->words);
            }
            if (word) {
                if (m_anchor == passage && m_roles.narrator->isReading()) {
                    verboseLog(QStringLiteral("[ScreenReaderCenter] Double-click: on from word %1 of %2")
                                   .arg(*word)
                                   .arg(passage->words.size()));
                    m_roles.narrator->restart(*word);
                    // The clicked word's selection would hide the mark.
                    QCoro::Task<bool> dropping = m_roles.selection->collapse(
                        ScreenSelection{probe.text, probe.element, probe.range, std::nullopt});
                    if (co_await dropping)
                        verboseLog(QStringLiteral("[ScreenReaderCenter] Selection dropped as reading began"));
                }
                co_return;
            }
            verboseLog(QStringLiteral("[ScreenReaderCenter] Double-click: a word outside the passage"));
            passage.reset();
        }
        if (!frontIs(pid))
            co_return;
        // An application that still reports an older selection elsewhere is
        // given another look.
        const bool elsewhere = probe.bounds && !probe.bounds->adjusted(-28, -28, 28, 28).contains(at);
        if (probe.words >= kButtonWords && !elsewhere) {
            showButton(at, pid);
            co_return;
        }
        co_await SchedulerSleep{*m_roles.scheduler, kClickLookMs, this};
    }
}

void ScreenReaderCenter::showButton(QPointF at, qint64 pid)
{
    m_button = at;
    if (!m_buttonMonitor && m_roles.events) {
        // A right or middle click, or a key, elsewhere takes it away.
        QPointer<ScreenReaderCenter> self(this);
        m_buttonMonitor = m_roles.events->addMonitor(MonitoredEvent::maskOf(MonitoredEvent::Type::RightMouseDown)
                                                         | MonitoredEvent::maskOf(MonitoredEvent::Type::OtherMouseDown)
                                                         | MonitoredEvent::maskOf(MonitoredEvent::Type::KeyDown),
                                                     [self](const MonitoredEvent &) {
                                                         if (self)
                                                             QMetaObject::invokeMethod(
                                                                 self,
                                                                 [self] {
                                                                     if (self)
                                                                         self->hideButton();
                                                                 },
                                                                 Qt::QueuedConnection);
                                                     });
    }
    verboseLog(QStringLiteral("[ScreenReaderCenter] Read aloud offered at %1,%2").arg(at.x()).arg(at.y()));
    Q_EMIT buttonChanged();
    startDetached(watchButton(pid, ++m_buttonGeneration), QStringLiteral("[ScreenReaderCenter] button"));
}

QCoro::Task<void> ScreenReaderCenter::watchButton(qint64 pid, int generation)
{
    if (!m_roles.scheduler)
        co_return;
    QPointer<ScreenReaderCenter> self(this);
    while (self && m_button && generation == m_buttonGeneration) {
        co_await SchedulerSleep{*m_roles.scheduler, kButtonWatchMs, this};
        if (!self || !m_button || generation != m_buttonGeneration)
            co_return;
        if (!frontIs(pid)) {
            hideButton();
            co_return;
        }
        QCoro::Task<ScreenSelectionReader::Probe> probing = m_roles.selection->probe(pid);
        const ScreenSelectionReader::Probe probe = co_await probing;
        if (!self || !m_button || generation != m_buttonGeneration)
            co_return;
        if (probe.words < kButtonWords) {
            hideButton();
            co_return;
        }
    }
}

void ScreenReaderCenter::hideButton()
{
    ++m_buttonGeneration;
    if (m_buttonMonitor && m_roles.events)
        m_roles.events->removeMonitor(m_buttonMonitor);
    m_buttonMonitor = 0;
    if (!m_button)
        return;
    m_button.reset();
    verboseLog(QStringLiteral("[ScreenReaderCenter] Read aloud withdrawn"));
    Q_EMIT buttonChanged();
}

void ScreenReaderCenter::cancelTimer(quint64 &timer)
{
    if (timer && m_roles.scheduler)
        m_roles.scheduler->cancel(timer);
    timer = 0;
}

void ScreenReaderCenter::start(ScreenReaderHost host)
{
    if (m_started)
        return;
    m_started = true;
    m_host = std::move(host);
    ScreenReaderSettings &s = *m_roles.settings;
    s.registerEnabledDefault(m_host.enabledByDefault);
    connect(&s, &ScreenReaderSettings::enabledChanged, this, &ScreenReaderCenter::applySettings);
    connect(&s, &ScreenReaderSettings::shortcutChanged, this, &ScreenReaderCenter::applySettings);
    connect(&s, &ScreenReaderSettings::showsButtonChanged, this, &ScreenReaderCenter::applySettings);
    connect(&s, &ScreenReaderSettings::speedChanged, this, &ScreenReaderCenter::changeSpeed);
    if (m_roles.sibling)
        connect(m_roles.sibling, &ReaderBus::siblingChanged, this, &ScreenReaderCenter::applySettings,
                Qt::QueuedConnection);
    if (m_roles.notifications)
        m_roles.notifications->observe(kChangedNotification, this, [this] { applySettings(); });
    applySettings();
    const bool asked = m_roles.defaults && settings::read(*m_roles.defaults, readersettings::kAskedAccess);
    if (s.enabled() && !m_trusted && !asked)
        askForAccess();
}

void ScreenReaderCenter::setTrusted(bool trusted)
{
    if (trusted == m_trusted)
        return;
    m_trusted = trusted;
    verboseLog(QStringLiteral("[ScreenReaderCenter] accessibility %1")
                   .arg(trusted ? QStringLiteral("answers") : QStringLiteral("does not answer")));
    Q_EMIT trustChanged();
}

void ScreenReaderCenter::refreshTrust()
{
    setTrusted(!m_roles.trusted || m_roles.trusted());
}

void ScreenReaderCenter::askForAccess()
{
    if (m_roles.defaults)
        settings::write(*m_roles.defaults, readersettings::kAskedAccess, true);
    // Applications expose their text once the desktop's accessibility is on;
    // there is no system dialog to show here.
    if (m_roles.accessibility)
        m_roles.accessibility->requestTree(0);
    refreshTrust();
    startTrustPolling();
}

void ScreenReaderCenter::openAccessibilitySettings()
{
    // Asked again at each press: the desktop's switch may have been turned
    // off since the last request.
    if (m_roles.accessibility) {
        const int error = m_roles.accessibility->requestTreesAgain();
        verboseLog(error == 0 ? QStringLiteral("[ScreenReaderCenter] asked for the desktop's accessibility")
                              : QStringLiteral("[ScreenReaderCenter] could not ask for the desktop's accessibility"));
    }
    refreshTrust();
    startTrustPolling();
}

void ScreenReaderCenter::startTrustPolling()
{
    if (m_trusted || !m_roles.scheduler)
        return;
    cancelTimer(m_trustTimer);
    m_trustPolls = 0;
    std::shared_ptr<std::function<void()>> poll = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> again = poll;
    *poll = [this, again] {
        m_trustTimer = 0;
        refreshTrust();
        if (m_trusted || ++m_trustPolls >= kTrustPolls)
            return;
        if (const auto next = again.lock())
            m_trustTimer = m_roles.scheduler->schedule(kTrustPollMs, this, [next] { (*next)(); });
    };
    m_trustTimer = m_roles.scheduler->schedule(kTrustPollMs, this, [poll] { (*poll)(); });
}

qint64 ScreenReaderCenter::nowMs() const
{
    return m_roles.clock ? m_roles.clock->monotonicMs() : 0;
}

void ScreenReaderCenter::showCurrentWord()
{
    ScreenNarrator &narrator = *m_roles.narrator;
    const int i = narrator.currentWordIndex();
    const QList<WordRange> words = narrator.wordRanges();
    if (!narrator.isReading() || !narrator.audioStarted() || !m_anchor || i < 0 || i >= words.size()
        || !m_roles.accessibility) {
        setMark(std::nullopt);
        return;
    }
    ++m_lookup;
    startDetached(placeMark(m_anchor, words.at(i), m_lookup), QStringLiteral("[ScreenReaderCenter] follow"));
}

QCoro::Task<void> ScreenReaderCenter::placeMark(std::shared_ptr<ScreenTextAnchor> anchor, WordRange range, int lookup)
{
    QPointer<ScreenReaderCenter> self(this);
    // The word's text and box in one call; the passage's visible area is
    // kept between words and read again on the follow tick and after a
    // scroll.
    QCoro::Task<std::optional<QRectF>> bounding = screenwordlookup::bounds(*m_roles.accessibility, m_roles.clock,
                                                                           anchor, range);
    const std::optional<QRectF> word = co_await bounding;
    // Only the newest look-up moves the mark, and only while reading.
    if (!self || lookup != m_lookup || !m_roles.narrator->isReading())
        co_return;
    const std::optional<QRectF> view = anchor->view;
    const std::optional<RunningApplication> front = m_roles.frontmost->frontmost();
    if (!word || !view || !screengeometry::usableView(*view, *word) || !m_sourcePid || !front
        || front->pid != *m_sourcePid) {
        setMark(std::nullopt);
        co_return;
    }
    if (screengeometry::wordShows(*word, *view)) {
        if (m_mark != word)
            verboseLog(QStringLiteral("[ScreenReaderCenter] mark on word %1 at %2,%3 %4x%5")
                           .arg(m_roles.narrator->wordRanges().indexOf(range))
                           .arg(word->x())
                           .arg(word->y())
                           .arg(word->width())
                           .arg(word->height()));
        setMark(*word);
        m_column = m_column.isNull() ? *word : m_column.united(*word);
    } else {
        setMark(std::nullopt);
    }
    autoScroll(anchor, range, *word, *view);
}

void ScreenReaderCenter::autoScroll(const std::shared_ptr<ScreenTextAnchor> &anchor, const WordRange &range,
                                    const QRectF &word, const QRectF &view)
{
    if (!m_roles.settings->autoScroll() || m_roles.narrator->isPaused() || !m_sourcePid)
        return;
    const qint64 now = nowMs();
    if (m_userScrolledMs >= 0 && now - m_userScrolledMs <= kUserScrollQuietMs)
        return;
    if (m_autoScrolledMs >= 0 && now - m_autoScrolledMs <= kAutoScrollGapMs)
        return;
    const std::optional<double> delta = screengeometry::scrollDelta(word, view);
    if (!delta)
        return;
    m_autoScrolledMs = now;
    // The way the user scrolls: the wheel at the pointer, where it rests over
    // the reading's column of the source's window (no button held); else the
    // application is asked to scroll the word into view.
    const int steps = screengeometry::wheelSteps(*delta, kWheelPixelsPerStep);
    const QRectF band = screengeometry::scrollBand(m_column, word, view);
    if (steps != 0 && m_roles.clicks && m_roles.clicks->scrollWheel(steps, *m_sourcePid, band.toAlignedRect())) {
        // Its steps come back through the desktop's monitor: not the user's.
        m_ownWheelSteps = std::abs(steps);
        m_ownWheelUntilMs = now + kOwnWheelMs;
        verboseLog(QStringLiteral("[ScreenReaderCenter] scrolling the word into view (%1) with %2 wheel steps")
                       .arg(qRound(*delta))
                       .arg(steps));
        return;
    }
    verboseLog(QStringLiteral("[ScreenReaderCenter] scrolling the word into view (%1)").arg(qRound(*delta)));
    startDetached(scrollIntoView(anchor, anchor->sourceRange(range)), QStringLiteral("[ScreenReaderCenter] scroll"));
}

QCoro::Task<void> ScreenReaderCenter::scrollIntoView(std::shared_ptr<ScreenTextAnchor> anchor, TextRange range)
{
    QCoro::Task<bool> scrolling = m_roles.accessibility->scrollIntoView(anchor->element, range);
    if (!co_await scrolling)
        verboseLog(QStringLiteral("[ScreenReaderCenter] the application did not scroll to the word"));
}

void ScreenReaderCenter::wheelTurned()
{
    if (m_ownWheelSteps > 0 && nowMs() <= m_ownWheelUntilMs) {
        --m_ownWheelSteps;
        return;
    }
    m_ownWheelSteps = 0;
    userScrolled();
}

void ScreenReaderCenter::userScrolled()
{
    m_userScrolledMs = nowMs();
    if (m_anchor)
        m_anchor->viewDue = true;
}

void ScreenReaderCenter::setMark(std::optional<QRectF> mark)
{
    if (mark == m_mark)
        return;
    const bool shownBefore = m_mark.has_value();
    m_mark = mark;
    if (!mark && shownBefore)
        verboseLog(QStringLiteral("[ScreenReaderCenter] mark hidden"));
    Q_EMIT markChanged();
}

void ScreenReaderCenter::startFollow()
{
    cancelTimer(m_followTimer);
    if (!m_roles.scheduler)
        return;
    m_followTimer = m_roles.scheduler->schedule(kFollowMs, this, [this] {
        m_followTimer = 0;
        if (!m_roles.narrator->isReading())
            return;
        // The tick reads the passage's visible area again (a window moved
        // or resized); the words between ticks use the one kept.
        if (m_anchor)
            m_anchor->viewDue = true;
        showCurrentWord();
        startFollow();
    });
}

void ScreenReaderCenter::stopFollow()
{
    cancelTimer(m_followTimer);
    ++m_lookup;
    setMark(std::nullopt);
}

void ScreenReaderCenter::startScrollMonitor()
{
    if (m_scrollMonitor || !m_roles.events)
        return;
    QPointer<ScreenReaderCenter> self(this);
    m_scrollMonitor = m_roles.events->addMonitor(MonitoredEvent::maskOf(MonitoredEvent::Type::ScrollWheel),
                                                 [self](const MonitoredEvent &) {
                                                     if (self)
                                                         self->wheelTurned();
                                                 });
}

void ScreenReaderCenter::stopScrollMonitor()
{
    if (m_scrollMonitor && m_roles.events)
        m_roles.events->removeMonitor(m_scrollMonitor);
    m_scrollMonitor = 0;
}

bool ScreenReaderCenter::keyHeld() const
{
    return m_key && m_key->isHeld();
}

std::optional<QString> ScreenReaderCenter::deferralTarget() const
{
    if (!m_roles.sibling || !m_roles.sibling->siblingRunning())
        return std::nullopt;
    if (m_roles.sibling->siblingReaderEnabled() == std::optional<bool>(false))
        return std::nullopt;
    return kSiblingDisplayName;
}

void ScreenReaderCenter::applySettings()
{
    ScreenReaderSettings &s = *m_roles.settings;
    m_deferringTo = deferralTarget();
    const bool on = s.enabled() && !m_deferringTo;
    if (on != m_active) {
        m_active = on;
        if (m_roles.notifications)
            m_roles.notifications->post(kChangedNotification);
    }
    if (m_roles.hotkeys && !m_key)
        m_key = std::make_unique<ReaderHotKey>(*m_roles.hotkeys, [this] {
            // The key again ends a reading (and a bar still shown).
            if (m_roles.narrator->isReading() || m_barVisible)
                close();
            else
                readSelection(true);
        });
    if (!on) {
        if (m_key)
            m_key->release();
        verboseLog(QStringLiteral("[ScreenReaderCenter] reader %1: key released")
                       .arg(m_deferringTo ? QStringLiteral("deferring to ") + *m_deferringTo : QStringLiteral("off")));
    } else if (m_key) {
        const int status = m_key->apply(s.shortcut());
        verboseLog(QStringLiteral("[ScreenReaderCenter] reader on, key %1 (status %2)")
                       .arg(readershortcut::title(s.shortcut()))
                       .arg(status));
        if (status != 0)
            Q_EMIT keyRefused(status);
    }
    watchMouse(on && s.showsButton());
    // A reader that only stands aside lets a reading go on.
    if (!s.enabled() && m_roles.narrator->isReading())
        close();
    Q_EMIT barStateChanged();
}

void ScreenReaderCenter::readSelection(bool fromHotKey)
{
    hideButton();
    const std::optional<RunningApplication> front = m_roles.frontmost->frontmost();
    if (!front)
        return;
    if (front->pid == m_roles.ownPid) {
        const std::optional<QString> own = m_host.ownSelection ? m_host.ownSelection() : std::nullopt;
        if (!own || screenwords::isBlank(*own))
            return;
        cancelTimer(m_hideTimer);
        showBar(std::nullopt);
        startDetached(startReading(ScreenSelection{*own, nullptr, std::nullopt, std::nullopt}, std::nullopt),
                      QStringLiteral("[ScreenReaderCenter] reading"));
        return;
    }
    if (m_roles.trusted && !m_roles.trusted()) {
        askForAccess();
        showNotice(QStringLiteral("Allow ") + m_host.name
                       + QStringLiteral(" in Settings › Accessibility, then try again."),
                   false);
        return;
    }
    setCapturing(true);
    startDetached(capture(front->pid, fromHotKey), QStringLiteral("[ScreenReaderCenter] capture"));
}

QCoro::Task<void> ScreenReaderCenter::capture(qint64 pid, bool fromHotKey)
{
    QPointer<ScreenReaderCenter> self(this);
    const std::optional<ScreenSelection> selection = co_await m_roles.selection->read(pid, fromHotKey);
    if (!self)
        co_return;
    setCapturing(false);
    // A text without words would set up a reading that never starts (and a
    // bar that never hides): it counts as no selection.
    if (!selection || screenwords::ranges(selection->text).isEmpty()) {
        // The application was asked to copy its selection and gave nothing:
        // said as such, not as if nothing were selected.
        if (!selection && m_roles.selection->lastCopyFailed())
            showNotice(QStringLiteral("The selection could not be copied from this app. Select the text again, "
                                      "then try again."),
                       false);
        else
            showNotice(QStringLiteral("Select some text, then try again."), false);
        co_return;
    }
    cancelTimer(m_hideTimer);
    showBar(pid);
    co_await startReading(*selection, pid);
}

void ScreenReaderCenter::read(const QString &text)
{
    if (screenwords::ranges(text).isEmpty())
        return;
    cancelTimer(m_hideTimer);
    showBar(std::nullopt);
    startDetached(startReading(ScreenSelection{text, nullptr, std::nullopt, std::nullopt}, std::nullopt),
                  QStringLiteral("[ScreenReaderCenter] reading"));
}

void ScreenReaderCenter::readArticle(const QString &text, qint64 pid)
{
    if (screenwords::ranges(text).isEmpty())
        return;
    cancelTimer(m_hideTimer);
    showBar(pid);
    startDetached(readOnPage(text, pid), QStringLiteral("[ScreenReaderCenter] reading"));
}

QCoro::Task<void> ScreenReaderCenter::readOnPage(QString text, qint64 pid)
{
    QPointer<ScreenReaderCenter> self(this);
    // The passage is held on the page itself: its first look-up finds where
    // on the page its words stand, as for a passage the page moved.
    ElementRef page;
    if (m_roles.accessibility) {
        QCoro::Task<ElementRef> finding = m_roles.accessibility->webDocumentIn(pid);
        page = co_await finding;
    }
    if (!self)
        co_return;
    if (!page)
        verboseLog(QStringLiteral("[ScreenReaderCenter] the article's page was not found: its words are not marked"));
    ScreenSelection selection{text, page, page ? std::optional<TextRange>(TextRange{0, text.size()}) : std::nullopt,
                              std::nullopt};
    co_await startReading(selection, pid, false);
}

QCoro::Task<void> ScreenReaderCenter::startReading(ScreenSelection selection, std::optional<qint64> pid,
                                                   bool releasesSelection)
{
    QPointer<ScreenReaderCenter> self(this);
    QCoro::Task<std::optional<ScreenNarrator::Route>> choosing = chooseRoute();
    const std::optional<ScreenNarrator::Route> route = co_await choosing;
    if (!self || !route)
        co_return;
    begin(selection, pid, *route);
    // Released in the source once the voice is heard, so the highlight
    // shows; a reading that fails before that leaves the user's selection.
    if (!pid || !selection.element || !releasesSelection || !m_roles.narrator->isReading())
        co_return;
    const std::shared_ptr<ScreenTextAnchor> anchor = m_anchor;
    ScreenNarrator &narrator = *m_roles.narrator;
    while (m_roles.scheduler && narrator.isReading() && !narrator.audioStarted() && m_anchor == anchor) {
        co_await SchedulerSleep{*m_roles.scheduler, kClickLookMs, this};
        if (!self)
            co_return;
    }
    if (!narrator.isReading() || !narrator.audioStarted() || m_anchor != anchor) {
        verboseLog(QStringLiteral("[ScreenReaderCenter] Selection kept: the reading did not begin"));
        co_return;
    }
    co_await releaseSelection(*pid, m_anchor, selection);
}

QCoro::Task<bool> ScreenReaderCenter::waitSelectionGone(qint64 pid, int tries)
{
    QPointer<ScreenReaderCenter> self(this);
    for (int i = 0; i < tries && m_roles.scheduler; ++i) {
        co_await SchedulerSleep{*m_roles.scheduler, kClickLookMs, this};
        if (!self)
            co_return false;
        QCoro::Task<ScreenSelectionReader::Probe> probing = m_roles.selection->probe(pid);
        const ScreenSelectionReader::Probe probe = co_await probing;
        if (!self)
            co_return false;
        if (probe.words == 0)
            co_return true;
    }
    co_return false;
}

QCoro::Task<void> ScreenReaderCenter::releaseSelection(qint64 pid, std::shared_ptr<ScreenTextAnchor> anchor,
                                                       ScreenSelection selection)
{
    QPointer<ScreenReaderCenter> self(this);
    QCoro::Task<bool> collapsing = m_roles.selection->collapse(selection);
    if (co_await collapsing) {
        QCoro::Task<bool> waiting = waitSelectionGone(pid, 5);
        const bool gone = co_await waiting;
        if (!self)
            co_return;
        if (gone) {
            verboseLog(QStringLiteral("[ScreenReaderCenter] Selection dropped as reading began"));
            co_return;
        }
    }
    // Else one click on a plain word of the passage in view drops it: only
    // for the same reading, with its application still in front.
    if (!self || !anchor || m_anchor != anchor || !frontIs(pid) || !m_roles.clicks || !m_roles.accessibility)
        co_return;
    const QList<WordRange> &words = anchor->words;
    if (words.isEmpty())
        co_return;
    const int current = m_roles.narrator->currentWordIndex();
    const int from = current < 0 ? 0 : std::min(current, int(words.size()) - 1);
    Accessibility &accessibility = *m_roles.accessibility;
    QCoro::Task<std::optional<QRectF>> viewing = accessibility.visibleArea(anchor->element);
    const std::optional<QRectF> view = co_await viewing;
    QCoro::Task<bool> judging = accessibility.isPlainText(anchor->element);
    const bool plain = co_await judging;
    if (!self)
        co_return;
    std::optional<QPointF> point;
    if (plain && view && view->height() > 40) {
        const QRectF inner = view->adjusted(4, 4, -4, -4);
        for (int i = from; i < words.size() && !point; ++i) {
            QCoro::Task<std::optional<QRectF>> bounding = accessibility.textBounds(anchor->element,
                                                                                   anchor->sourceRange(words.at(i)));
            const std::optional<QRectF> box = co_await bounding;
            if (!self)
                co_return;
            if (box && box->width() > 4 && box->height() > 4 && inner.contains(box->center()))
                point = box->center();
        }
    }
    if (!point || m_anchor != anchor || !frontIs(pid)) {
        verboseLog(QStringLiteral("[ScreenReaderCenter] Selection kept: no plain word in view to click"));
        co_return;
    }
    // The click is the reader's own: the gesture watch lets it pass.
    m_ownClickUntilMs = nowMs() + kOwnClickMs;
    if (!m_roles.clicks->clickAt(point->toPoint(), pid)) {
        verboseLog(QStringLiteral("[ScreenReaderCenter] Selection kept: no plain word in view to click"));
        co_return;
    }
    QCoro::Task<bool> waiting = waitSelectionGone(pid, 10);
    const bool gone = co_await waiting;
    if (self)
        verboseLog(QStringLiteral("[ScreenReaderCenter] Selection dropped by a click as reading began: %1")
                       .arg(gone ? QStringLiteral("true") : QStringLiteral("false")));
}

QCoro::Task<std::optional<ScreenNarrator::Route>> ScreenReaderCenter::chooseRoute()
{
    QPointer<ScreenReaderCenter> self(this);
    if (m_roles.siblingRoute && m_roles.siblingRoute())
        co_return ScreenNarrator::Route::Edge;
    const bool installed = m_roles.browserInstalled && m_roles.browserInstalled();
    if (installed && m_roles.browserRoute) {
        setStatus(QStringLiteral("Starting Microsoft Edge's voices…"));
        QCoro::Task<bool> starting = m_roles.browserRoute();
        const bool ok = co_await starting;
        if (!self)
            co_return std::nullopt;
        setStatus(QString());
        if (ok)
            co_return ScreenNarrator::Route::Edge;
    }
    bool key = false;
    if (m_roles.hasCloudKey) {
        QCoro::Task<bool> reading = m_roles.hasCloudKey();
        key = co_await reading;
    }
    if (!self)
        co_return std::nullopt;
    m_roles.settings->setHasAzureKey(key);
    if (key)
        co_return ScreenNarrator::Route::Azure;
    if (m_roles.localVoice && m_roles.localVoice())
        co_return ScreenNarrator::Route::Local;
    showNotice(installed ? QStringLiteral("Microsoft Edge could not start its voices. Click for Settings.")
                         : QStringLiteral("Microsoft's voices need Microsoft Edge installed, or an Azure Speech key. "
                                          "Click for Settings."),
               true);
    co_return std::nullopt;
}

void ScreenReaderCenter::begin(const ScreenSelection &selection, std::optional<qint64> pid, ScreenNarrator::Route route)
{
    const ReaderVoice voice = voiceFor(selection.text);
    if (m_host.willRead)
        m_host.willRead();
    cancelTimer(m_noticeTimer);
    m_notice.clear();
    m_selection = selection;
    m_sourcePid = pid;
    ScreenNarrator &narrator = *m_roles.narrator;
    narrator.load(selection.text, route, m_roles.settings->speed());
    m_anchor.reset();
    m_column = QRectF();
    if (pid && selection.element && selection.range) {
        m_anchor = std::make_shared<ScreenTextAnchor>();
        m_anchor->element = selection.element;
        m_anchor->start = selection.range->location;
        m_anchor->text = selection.text;
        m_anchor->words = narrator.wordRanges();
    }
    if (!narrator.wordRanges().isEmpty()) {
        narrator.read(selection.text, route, voice, m_roles.settings->speed());
    }
    cancelTimer(m_hideTimer);
    showBar(pid);
    if (m_anchor && narrator.isReading()) {
        startFollow();
        startScrollMonitor();
    }
    verboseLog(QStringLiteral("[ScreenReaderCenter] reading %1 words with %2")
                   .arg(narrator.wordRanges().size())
                   .arg(route == ScreenNarrator::Route::Local ? QStringLiteral("the local voice") : voice.name()));
    Q_EMIT barStateChanged();
}

ReaderVoice ScreenReaderCenter::voiceFor(const QString &text) const
{
    return screenvoices::voiceFor(*m_roles.language, text, m_roles.settings->voices());
}

QList<ReaderVoice> ScreenReaderCenter::voiceChoices() const
{
    const std::optional<ReaderVoice> current = m_roles.narrator->voice();
    const QString language = current ? current->language() : QStringLiteral("en");
    QList<ReaderVoice> out = microsoftvoices::voices(language);
    if (language != QLatin1String("en"))
        out += microsoftvoices::voices(QStringLiteral("en"));
    return out;
}

void ScreenReaderCenter::setVoice(const QString &name)
{
    const std::optional<ReaderVoice> voice = ReaderVoice::named(name);
    if (!voice)
        return;
    QVariantMap voices = m_roles.settings->voices();
    voices.insert(voice->language(), voice->id());
    m_roles.settings->setVoices(voices);
    if (m_roles.narrator->isReading()) {
        m_roles.narrator->choose(*voice);
        return;
    }
    QPointer<ScreenReaderCenter> self(this);
    auto preview = [self, voice]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<std::optional<ScreenNarrator::Route>> choosing = self->chooseRoute();
        const std::optional<ScreenNarrator::Route> route = co_await choosing;
        if (!self || !route)
            co_return;
        try {
            QCoro::Task<void> speaking = self->m_roles.narrator->preview(*voice, *route);
            co_await speaking;
        } catch (const std::exception &e) {
            if (self)
                self->showNotice(QString::fromUtf8(e.what()), false);
        }
    };
    startDetached(preview(), QStringLiteral("[ScreenReaderCenter] preview"));
}

void ScreenReaderCenter::changeSpeed(double speed)
{
    cancelTimer(m_speedTimer);
    if (!m_roles.scheduler) {
        m_roles.narrator->setSpeed(speed);
        return;
    }
    m_speedTimer = m_roles.scheduler->schedule(kSpeedSettleMs, this, [this] {
        m_speedTimer = 0;
        m_roles.narrator->setSpeed(m_roles.settings->speed());
    });
}

void ScreenReaderCenter::close()
{
    m_roles.narrator->stop();
    stopFollow();
    m_anchor.reset();
    stopScrollMonitor();
    cancelTimer(m_hideTimer);
    hideBar();
}

void ScreenReaderCenter::showNotice(const QString &text, bool opensSettings)
{
    m_notice = text;
    m_noticeOpensSettings = opensSettings;
    cancelTimer(m_hideTimer);
    if (m_roles.narrator->isReading()) {
        showBar(m_sourcePid);
    } else {
        const std::optional<RunningApplication> front = m_roles.frontmost->frontmost();
        showBar(front ? std::optional<qint64>(front->pid) : std::nullopt);
    }
    cancelTimer(m_noticeTimer);
    if (m_roles.scheduler)
        m_noticeTimer = m_roles.scheduler->schedule(kNoticeMs, this, [this] {
            m_noticeTimer = 0;
            m_notice.clear();
            if (!m_roles.narrator->isReading())
                hideBar();
            Q_EMIT barStateChanged();
        });
    verboseLog(QStringLiteral("[ScreenReaderCenter] notice: ") + text);
    Q_EMIT barStateChanged();
}

void ScreenReaderCenter::noticeClicked()
{
    if (m_noticeOpensSettings && m_host.openSettings)
        m_host.openSettings();
}

void ScreenReaderCenter::readingChanged(bool reading)
{
    if (reading) {
        cancelTimer(m_hideTimer);
        if (m_anchor) {
            if (!m_followTimer)
                startFollow();
            startScrollMonitor();
        }
        Q_EMIT barStateChanged();
        return;
    }
    stopFollow();
    stopScrollMonitor();
    // The bar goes a moment after the end, unless a notice holds it.
    cancelTimer(m_hideTimer);
    if (m_roles.scheduler && m_notice.isEmpty() && m_barVisible)
        m_hideTimer = m_roles.scheduler->schedule(kHideAfterEndMs, this, [this] {
            m_hideTimer = 0;
            if (!m_roles.narrator->isReading() && m_notice.isEmpty())
                hideBar();
        });
    Q_EMIT barStateChanged();
}

void ScreenReaderCenter::showBar(std::optional<qint64> pid)
{
    m_sourcePid = pid;
    if (!m_barVisible) {
        m_barVisible = true;
        verboseLog(QStringLiteral("[ScreenReaderCenter] bar shown"));
    }
    Q_EMIT barStateChanged();
}

void ScreenReaderCenter::hideBar()
{
    if (!m_barVisible)
        return;
    m_barVisible = false;
    verboseLog(QStringLiteral("[ScreenReaderCenter] bar hidden"));
    Q_EMIT barStateChanged();
}

void ScreenReaderCenter::setStatus(const QString &status)
{
    m_status = status;
    Q_EMIT barStateChanged();
}

void ScreenReaderCenter::setCapturing(bool capturing)
{
    m_capturing = capturing;
    Q_EMIT barStateChanged();
}

#include "moc_ScreenReaderCenter.cpp"
