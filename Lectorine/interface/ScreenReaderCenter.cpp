#include "Lectorine/interface/ScreenReaderCenter.h"

#include "Lectorine/engine/MicrosoftVoices.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/ScreenVoices.h"
#include "Lectorine/interface/ReaderHotKey.h"
#include "Lectorine/interface/ScreenSelectionReader.h"
#include "Lectorine/interface/core/ScreenWords.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"
#include "platform/Clock.h"
#include "platform/DistributedNotifications.h"
#include "platform/FrontmostApplication.h"
#include "platform/ReaderBus.h"

#include <QPointer>

ScreenReaderCenter::ScreenReaderCenter(Roles roles, QObject *parent) : QObject(parent), m_roles(std::move(roles))
{
    connect(m_roles.narrator, &ScreenNarrator::isReadingChanged, this, &ScreenReaderCenter::readingChanged);
    connect(m_roles.narrator, &ScreenNarrator::failed, this,
            [this](const QString &message) { showNotice(message, false); });
    connect(m_roles.narrator, &ScreenNarrator::audioStartedChanged, this, [](bool started) {
        if (started)
            verboseLog(QStringLiteral("[ScreenReaderCenter] audio started"));
    });
    connect(m_roles.narrator, &ScreenNarrator::currentWordIndexChanged, this, [](int word) {
        if (word >= 0)
            verboseLog(QStringLiteral("[ScreenReaderCenter] word %1").arg(word));
    });
}

ScreenReaderCenter::~ScreenReaderCenter()
{
    cancelTimer(m_noticeTimer);
    cancelTimer(m_hideTimer);
    cancelTimer(m_speedTimer);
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
    connect(&s, &ScreenReaderSettings::speedChanged, this, &ScreenReaderCenter::changeSpeed);
    if (m_roles.sibling)
        connect(m_roles.sibling, &ReaderBus::siblingChanged, this, &ScreenReaderCenter::applySettings,
                Qt::QueuedConnection);
    if (m_roles.notifications)
        m_roles.notifications->observe(kChangedNotification, this, [this] { applySettings(); });
    applySettings();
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
    // A reader that only stands aside lets a reading go on.
    if (!s.enabled() && m_roles.narrator->isReading())
        close();
    Q_EMIT barStateChanged();
}

void ScreenReaderCenter::readSelection(bool fromHotKey)
{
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

QCoro::Task<void> ScreenReaderCenter::startReading(ScreenSelection selection, std::optional<qint64> pid)
{
    QPointer<ScreenReaderCenter> self(this);
    QCoro::Task<std::optional<ScreenNarrator::Route>> choosing = chooseRoute();
    const std::optional<ScreenNarrator::Route> route = co_await choosing;
    if (!self || !route)
        co_return;
    begin(selection, pid, *route);
    // Released in the source once the reading began, so the highlight shows.
    if (pid && selection.element && m_roles.narrator->isReading()) {
        QCoro::Task<bool> collapsing = m_roles.selection->collapse(selection);
        const bool dropped = co_await collapsing;
        if (self && dropped)
            verboseLog(QStringLiteral("[ScreenReaderCenter] Selection dropped as reading began"));
    }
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
    if (!narrator.wordRanges().isEmpty()) {
        narrator.read(selection.text, route, voice, m_roles.settings->speed());
    }
    cancelTimer(m_hideTimer);
    showBar(pid);
    verboseLog(QStringLiteral("[ScreenReaderCenter] reading %1 words with %2")
                   .arg(narrator.wordRanges().size())
                   .arg(voice.name()));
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
        Q_EMIT barStateChanged();
        return;
    }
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
