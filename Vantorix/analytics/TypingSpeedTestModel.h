#pragma once
// The typing speed test of the analytics page: a 30-second test over a fixed
// sentence. The first change of the typed text starts it; a tick a second
// counts down; at the end the words typed (pieces between spaces) give words
// a minute, stored on this computer and, when signed in, saved to the
// account, whose answer may name another speed. The card's widget paints
// this state; closing the card discards it (an unfinished test saves nothing).

#include "platform/Clock.h"

#include <QCoroTask>
#include <QLocale>
#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class TypingSpeedTestModel : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Running, Finished };
    static constexpr int kSeconds = 30;

    struct Services {
        Scheduler &scheduler;
        // The stored tested speed (none: not tested).
        std::function<std::optional<qint64>()> loadSaved;
        // Stores a speed on this computer.
        std::function<void(qint64 wpm)> store;
        // Signed in: the account flag and a non-empty token.
        std::function<bool()> signedIn;
        // Saves the speed to the account; the answer's speed, if it holds one. Throws on failure.
        std::function<QCoro::Task<std::optional<qint64>>(int wpm)> saveToAccount;
        // Tells the page and the window that the stored speed changed.
        std::function<void()> announce;
        // An index below the count (the system's random source when empty).
        std::function<int(int count)> randomIndex = {};
    };

    static const QStringList &prompts();
    // Pieces between spaces (U+0020) only; empty pieces do not count.
    static int countWords(const QString &text);
    // Words in 30 seconds to words a minute, truncated (123 → 245).
    static int wordsPerMinute(int words);

    explicit TypingSpeedTestModel(Services services, QObject *parent = nullptr);
    ~TypingSpeedTestModel() override;

    void setLocale(const QLocale &locale) { m_locale = locale; }

    const QString &prompt() const { return m_prompt; }
    const QString &typedText() const { return m_typed; }
    State state() const { return m_state; }
    int timeRemaining() const { return m_remaining; }
    // "30s" … "0s"; red while running with 5 s or less.
    QString timerText() const { return QStringLiteral("%1s").arg(m_remaining); }
    bool timerIsUrgent() const { return m_state == State::Running && m_remaining <= 5; }
    int wordsTyped() const { return m_words; }
    int wpm() const { return m_wpm; }
    QString wordsLabel() const { return m_words == 1 ? QStringLiteral("word") : QStringLiteral("words"); }
    std::optional<qint64> savedWPM() const { return m_saved; }
    const QString &saveStatus() const { return m_status; }
    bool isSaving() const { return m_saving; }
    // "Time saved now uses your tested speed of 62 wpm."
    QString timeSavedNote() const;

    // The text field changed (starts the test when idle and not empty).
    void setTypedText(const QString &text);
    // "Try again".
    void reset();

Q_SIGNALS:
    void changed();
    // The input takes the keyboard focus (after "Try again") or gives it up (at the end).
    void focusWanted(bool focused);

private:
    void choosePrompt();
    void tick();
    void finish();
    void saveResult();
    QCoro::Task<void> runAccountSave(int wpm);
    void stopTimer();

    Services m_s;
    QLocale m_locale = QLocale::system();
    QString m_prompt;
    QString m_typed;
    State m_state = State::Idle;
    int m_remaining = kSeconds;
    Scheduler::TimerId m_timer = 0;
    int m_words = 0;
    int m_wpm = 0;
    std::optional<qint64> m_saved;
    QString m_status;
    bool m_saving = false;
};
