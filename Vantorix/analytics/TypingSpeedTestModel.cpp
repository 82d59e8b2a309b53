#include "analytics/TypingSpeedTestModel.h"

#include "analytics/AnalyticsFormat.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QPointer>
#include <QRandomGenerator>

namespace {
constexpr qint64 kTypingTickMs = 1000;
}

const QStringList &TypingSpeedTestModel::prompts()
{
    static const QStringList kPrompts{
        QStringLiteral("The quick brown fox jumps over the lazy dog near the riverbank while the sun sets behind the "
                       "distant mountains casting golden light across the valley"),
        QStringLiteral("Technology continues to reshape how we communicate work and live in ways that previous "
                       "generations could never have imagined or predicted"),
        QStringLiteral("Writing clearly and concisely is one of the most valuable skills you can develop because it "
                       "helps you share ideas effectively with others"),
        QStringLiteral("Every morning the birds sing their songs as the world slowly wakes up and people begin their "
                       "daily routines with coffee and quiet moments"),
        QStringLiteral("Learning to type faster can save you hours each week and make your work more productive "
                       "whether you are writing emails reports or messages")};
    return kPrompts;
}

int TypingSpeedTestModel::countWords(const QString &text)
{
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

int TypingSpeedTestModel::wordsPerMinute(int words)
{
    return int(double(words) / double(kSeconds) * 60.0);
}

TypingSpeedTestModel::TypingSpeedTestModel(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{
    m_saved = m_s.loadSaved ? m_s.loadSaved() : std::nullopt;
    choosePrompt();
}

TypingSpeedTestModel::~TypingSpeedTestModel()
{
    stopTimer();
}

void TypingSpeedTestModel::choosePrompt()
{
    const int count = int(prompts().size());
    const int i = m_s.randomIndex ? m_s.randomIndex(count) : int(QRandomGenerator::system()->bounded(count));
    m_prompt = prompts().at(std::clamp(i, 0, count - 1));
}

QString TypingSpeedTestModel::timeSavedNote() const
{
    return QStringLiteral("Time saved now uses your tested speed of ") + m_locale.toString(m_saved.value_or(m_wpm))
        + QStringLiteral(" wpm.");
}

void TypingSpeedTestModel::setTypedText(const QString &text)
{
    if (m_state == State::Finished || text == m_typed)
        return;
    m_typed = text;
    if (m_state == State::Idle && !m_typed.isEmpty()) {
        m_state = State::Running;
        m_remaining = kSeconds;
        m_timer = m_s.scheduler.schedule(kTypingTickMs, this, [this] { tick(); });
        verboseLog(QStringLiteral("[TypingSpeedTestModel] Test started"));
    }
    Q_EMIT changed();
}

void TypingSpeedTestModel::tick()
{
    m_timer = 0;
    if (m_state != State::Running)
        return;
    if (m_remaining > 1) {
        --m_remaining;
        m_timer = m_s.scheduler.schedule(kTypingTickMs, this, [this] { tick(); });
        Q_EMIT changed();
        return;
    }
    m_remaining = 0;
    finish();
}

void TypingSpeedTestModel::stopTimer()
{
    if (m_timer)
        m_s.scheduler.cancel(m_timer);
    m_timer = 0;
}

void TypingSpeedTestModel::finish()
{
    stopTimer();
    m_state = State::Finished;
    m_words = countWords(m_typed);
    m_wpm = wordsPerMinute(m_words);
    Q_EMIT focusWanted(false);
    saveResult();
    Q_EMIT changed();
}

void TypingSpeedTestModel::saveResult()
{
    if (m_wpm < 1)
        return;
    if (m_s.store)
        m_s.store(m_wpm);
    m_saved = m_wpm;
    verboseLog(QStringLiteral("[TypingSpeedTestModel] Tested speed %1 wpm").arg(m_wpm));
    if (m_s.announce)
        m_s.announce();
    if (m_s.signedIn && m_s.signedIn() && m_s.saveToAccount) {
        m_saving = true;
        m_status.clear();
        startDetached(runAccountSave(m_wpm), QStringLiteral("[TypingSpeedTestModel] save"));
        return;
    }
    m_status = QStringLiteral("Saved on this computer. Sign in to sync it to your account.");
}

QCoro::Task<void> TypingSpeedTestModel::runAccountSave(int wpm)
{
    QPointer<TypingSpeedTestModel> self(this);
    std::optional<qint64> answered;
    QString failure;
    bool failed = false;
    try {
        QCoro::Task<std::optional<qint64>> save = m_s.saveToAccount(wpm);
        answered = co_await save;
    } catch (...) {
        failed = true;
        failure = analyticsformat::loadErrorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    m_saving = false;
    if (failed) {
        verboseLog(QStringLiteral("[TypingSpeedTestModel] Failed to sync tested typing speed: ") + failure);
        m_status = QStringLiteral(
            "Saved on this computer. Account sync failed, but local analytics will use this speed.");
        Q_EMIT changed();
        co_return;
    }
    // A speed the account holds overrides the measured one on this computer.
    const qint64 adopted = answered && *answered >= 1 ? *answered : qint64(wpm);
    if (m_s.store)
        m_s.store(adopted);
    m_saved = adopted;
    m_status = QStringLiteral("Saved to your account and this computer.");
    if (m_s.announce)
        m_s.announce();
    Q_EMIT changed();
}

void TypingSpeedTestModel::reset()
{
    stopTimer();
    m_typed.clear();
    m_state = State::Idle;
    m_remaining = kSeconds;
    m_words = 0;
    m_wpm = 0;
    m_status.clear();
    m_saving = false;
    choosePrompt();
    Q_EMIT changed();
    Q_EMIT focusWanted(true);
}

#include "moc_TypingSpeedTestModel.cpp"
