#pragma once
// The text front of the application: shows the session's state, signs in with
// an e-mail code read from standard input, and signs out. Runs on the main
// thread's event loop and quits the application when done.

#include <QObject>
#include <QString>

#include <QCoroTask>

class CommandLineSession : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString signInEmail;   // non-empty: sign in with this address first
        bool signOut = false;
    };

    explicit CommandLineSession(Options options, QObject *parent = nullptr);

    // Runs the requested steps and ends with the status; the result is the exit code.
    QCoro::Task<int> run();

private:
    QCoro::Task<bool> signIn(QString email);
    QCoro::Task<void> printStatus();
    QCoro::Task<QString> readLine();

    Options m_options;
};
