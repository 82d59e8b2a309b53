#pragma once
// The text front of the application: shows the session's state, signs in with
// an e-mail code read from standard input, signs out, and runs one take of a
// WAV file through the dictation pipeline. Runs on the main thread's event
// loop and quits the application when done.

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <atomic>
#include <functional>

class WavFileAudioInput;
namespace wiring {
struct DictationShell;
}

class CommandLineSession : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString signInEmail; // non-empty: sign in with this address first
        bool signOut = false;
        // Both set: after sign-in, one take of the file playing as the
        // microphone, and the text it would insert is printed.
        WavFileAudioInput *takeInput = nullptr;
        wiring::DictationShell *dictation = nullptr;
    };

    explicit CommandLineSession(Options options, QObject *parent = nullptr);

    // Runs the requested steps and ends with the status; the result is the exit code.
    QCoro::Task<int> run();

private:
    QCoro::Task<bool> signIn(QString email);
    QCoro::Task<void> printStatus();
    QCoro::Task<QString> readLine();
    QCoro::Task<bool> runTake();
    // Sends the takes kept by earlier runs again, one after the other, before
    // the new take; a recovered text is printed like a take's text.
    QCoro::Task<void> redeliverKeptTakes();
    // Checks the condition every 50 ms until it holds or the time is up.
    static QCoro::Task<bool> waitFor(std::function<bool()> condition, int timeoutMs);

    Options m_options;
    std::atomic<bool> m_takePlayed{false}; // set on the file input's thread
};
