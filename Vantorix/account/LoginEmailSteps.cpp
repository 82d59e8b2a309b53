#include "account/LoginEmailSteps.h"

#include "foundation/DetachedTask.h"

#include "api/AppSignInFailure.h"

#include <QPointer>
#include <QTimer>

LoginEmailSteps::LoginEmailSteps(Hooks hooks, bool compact, Step step, QString email, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_compact(compact), m_step(step), m_email(std::move(email))
{
    // The field of the first step takes the focus on the next turn.
    QTimer::singleShot(0, this, [this] { setFocus(m_step == Step::Email ? Focus::Email : Focus::Code); });
}

void LoginEmailSteps::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

void LoginEmailSteps::setFocus(Focus focus)
{
    if (focus == m_focus)
        return;
    m_focus = focus;
    Q_EMIT focusChanged();
}

QString LoginEmailSteps::normalizedEmail(const QString &typed)
{
    return typed.trimmed().toLower();
}

bool LoginEmailSteps::isValidEmail(const QString &typed)
{
    const QString address = normalizedEmail(typed);
    const QStringList pieces = address.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    return pieces.size() == 2 && pieces.at(1).contains(QLatin1Char('.')) && !address.contains(QLatin1Char(' '));
}

QString LoginEmailSteps::sanitizedCode(const QString &typed)
{
    QString out;
    const QList<uint> points = typed.toUcs4();
    for (uint cp : points) {
        if (out.size() >= 6)
            break;
        const QChar::Category cat = QChar::category(char32_t(cp));
        if (cat == QChar::Number_DecimalDigit || cat == QChar::Number_Letter || cat == QChar::Number_Other) {
            const char32_t c = char32_t(cp);
            out += QString::fromUcs4(&c, 1);
        }
    }
    return out;
}

void LoginEmailSteps::sendCode()
{
    if (!isValidEmail() || m_isBusy)
        return;
    setBusy(true);
    setError(std::nullopt);
    startDetached(runSend(normalizedEmail(m_email)), QStringLiteral("[LoginEmailSteps] send code"));
}

QCoro::Task<void> LoginEmailSteps::runSend(QString email)
{
    QPointer<LoginEmailSteps> self(this);
    const auto start = m_hooks.startEmailSignIn;
    std::exception_ptr failure;
    try {
        if (!start)
            throw AppSignInFailure(kUnreachable);
        co_await start(email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        self->setCode(QString());
        self->setStep(Step::Code);
        self->setFocus(Focus::Code);
    } else {
        self->setError(messageOf(failure));
    }
    self->setBusy(false);
}

void LoginEmailSteps::codeChanged(const QString &typed)
{
    const QString cleaned = sanitizedCode(typed);
    if (cleaned != m_code)
        setCode(cleaned);
    if (cleaned.size() == 6)
        verifyCode();
}

void LoginEmailSteps::verifyCode()
{
    if (m_code.size() != 6 || m_isBusy)
        return;
    setBusy(true);
    setError(std::nullopt);
    startDetached(runVerify(normalizedEmail(m_email), m_code), QStringLiteral("[LoginEmailSteps] check code"));
}

QCoro::Task<void> LoginEmailSteps::runVerify(QString email, QString code)
{
    QPointer<LoginEmailSteps> self(this);
    const auto verify = m_hooks.verifyEmailCode;
    std::optional<VantorixConnectSession> session;
    std::exception_ptr failure;
    try {
        if (!verify)
            throw AppSignInFailure(kUnreachable);
        session = co_await verify(email, code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (session) {
        if (self->m_hooks.onSignedIn)
            self->m_hooks.onSignedIn(*session);
        if (self)
            self->setBusy(false);
        co_return;
    }
    self->setError(messageOf(failure));
    self->setCode(QString());
    self->setFocus(Focus::Code);
    self->setBusy(false);
}

void LoginEmailSteps::useAnotherAddress()
{
    setError(std::nullopt);
    setCode(QString());
    setStep(Step::Email);
    setFocus(Focus::None);
    QTimer::singleShot(0, this, [this] { setFocus(Focus::Email); });
}

void LoginEmailSteps::otherWaysToSignIn()
{
    setError(std::nullopt);
    if (m_hooks.onBack)
        m_hooks.onBack();
}

QString LoginEmailSteps::mainButtonTitle() const
{
    if (m_step == Step::Email)
        return m_isBusy ? QStringLiteral("Sending…") : QStringLiteral("Email me a code");
    return m_isBusy ? QStringLiteral("Signing in…") : QStringLiteral("Sign in");
}

bool LoginEmailSteps::mainButtonEnabled() const
{
    if (m_isBusy)
        return false;
    return m_step == Step::Email ? isValidEmail() : m_code.size() == 6;
}

double LoginEmailSteps::mainButtonOpacity() const
{
    const bool ready = m_step == Step::Email ? isValidEmail() : m_code.size() == 6;
    return ready ? 1.0 : 0.6;
}

QString LoginEmailSteps::codeSentence() const
{
    return QStringLiteral("We emailed a 6-digit code to ") + normalizedEmail(m_email) + QStringLiteral(".");
}

void LoginEmailSteps::setBusy(bool busy)
{
    if (busy == m_isBusy)
        return;
    m_isBusy = busy;
    Q_EMIT isBusyChanged();
}

void LoginEmailSteps::setError(std::optional<QString> message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

void LoginEmailSteps::setStep(Step step)
{
    if (step == m_step)
        return;
    m_step = step;
    Q_EMIT stepChanged();
}

void LoginEmailSteps::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT codeUpdated();
}

QString LoginEmailSteps::messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AppSignInFailure &failure) {
        return failure.message();
    } catch (...) {
        return kUnreachable;
    }
}

#include "moc_LoginEmailSteps.cpp"
