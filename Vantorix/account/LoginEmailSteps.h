#pragma once
// The e-mail code sign-in: an address, "Email me a code", then the six-digit
// code from the message. The service sends and checks the code; a successful
// check yields a session (already stored by the client) that goes to
// onSignedIn. The same model drives the full sign-in page and the compact
// sign-in panel.
//
// isBusy is the only guard against overlapping requests: a send or check
// asked for while one is outstanding is dropped. Messages from the service
// are shown as plain text.

#include "api/SignInRecords.h"

#include <QCoroTask>

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class LoginEmailSteps : public QObject {
    Q_OBJECT
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code NOTIFY codeUpdated)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
public:
    enum class Step { Email, Code };
    Q_ENUM(Step)
    enum class Focus { None, Email, Code };

    static inline const QString kUnreachable = QStringLiteral(
        "Couldn’t reach Vantorix. Check your connection and try again.");

    struct Hooks {
        // Both throw AppSignInFailure for a refusal, anything else otherwise.
        std::function<QCoro::Task<void>(QString email)> startEmailSignIn;
        std::function<QCoro::Task<VantorixConnectSession>(QString email, QString code)> verifyEmailCode;
        std::function<void(const VantorixConnectSession &)> onSignedIn;
        std::function<void()> onBack;
    };

    LoginEmailSteps(Hooks hooks, bool compact, Step step = Step::Email, QString email = {}, QObject *parent = nullptr);

    bool compact() const { return m_compact; }
    Step step() const { return m_step; }
    QString email() const { return m_email; }
    QString code() const { return m_code; }
    bool isBusy() const { return m_isBusy; }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    bool hasError() const { return m_errorMessage.has_value(); }
    Focus focus() const { return m_focus; }

    void setEmail(const QString &email);
    void setFocus(Focus focus);

    // The address trimmed and lower-cased: what is validated, shown and sent.
    static QString normalizedEmail(const QString &typed);
    static bool isValidEmail(const QString &typed);
    bool isValidEmail() const { return isValidEmail(m_email); }
    // Keeps the numbers (any script), at most six.
    static QString sanitizedCode(const QString &typed);

    void sendCode();
    void verifyCode();
    void codeChanged(const QString &typed);
    void useAnotherAddress();
    void otherWaysToSignIn();

    // Sizes of the two forms.
    double fieldHeight() const { return m_compact ? 40 : 46; }
    double boxHeight() const { return m_compact ? 44 : 54; }
    double rowSpacing() const { return m_compact ? 8 : 10; }
    double errorSize() const { return m_compact ? 12 : 12.5; }
    double errorSpacing() const { return m_compact ? 8 : 10; }
    double sentenceSize() const { return m_compact ? 12.5 : 13; }

    // Texts of the current state.
    QString mainButtonTitle() const;
    bool mainButtonEnabled() const;
    double mainButtonOpacity() const;
    QString codeSentence() const;

Q_SIGNALS:
    void stepChanged();
    void emailChanged();
    void codeUpdated();
    void isBusyChanged();
    void errorMessageChanged();
    void focusChanged();

private:
    QCoro::Task<void> runSend(QString email);
    QCoro::Task<void> runVerify(QString email, QString code);
    void setBusy(bool busy);
    void setError(std::optional<QString> message);
    void setStep(Step step);
    void setCode(const QString &code);
    static QString messageOf(const std::exception_ptr &error);

    Hooks m_hooks;
    bool m_compact;
    Step m_step;
    QString m_email;
    QString m_code;
    bool m_isBusy = false;
    std::optional<QString> m_errorMessage;
    Focus m_focus = Focus::None;
};
