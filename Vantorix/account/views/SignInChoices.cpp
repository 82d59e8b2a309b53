#include "account/views/SignInChoices.h"

#include "account/views/GlassButton.h"

#include <QLabel>
#include <QVBoxLayout>

SignInChoices::SignInChoices(Metrics metrics, QWidget *parent) : QWidget(parent)
{
    auto *buttons = new QVBoxLayout(this);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(metrics.spacing);
    m_google = new GlassButton(QStringLiteral("Continue with Google"), GlassButton::Style::Primary,
                               metrics.buttonHeight, this);
    auto *apple = new GlassButton(QStringLiteral("Continue with Apple"), GlassButton::Style::Black,
                                  metrics.buttonHeight, this);
    apple->setSymbol(QStringLiteral("apple.logo"));
    auto *email = new GlassButton(QStringLiteral("Continue with email"), GlassButton::Style::Secondary,
                                  metrics.buttonHeight, this);
    email->setSymbol(QStringLiteral("envelope"));
    auto *note = new QLabel(QStringLiteral("Google and Apple open in your browser and come back here."), this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: rgba(255,255,255,140); font-size: %1px;").arg(metrics.noteFontSize));
    buttons->addWidget(m_google);
    buttons->addWidget(apple);
    buttons->addWidget(email);
    buttons->addSpacing(4);
    buttons->addWidget(note);
    connect(m_google, &GlassButton::clicked, this, [this] { Q_EMIT browserSignInChosen(QStringLiteral("google")); });
    connect(apple, &GlassButton::clicked, this, [this] { Q_EMIT browserSignInChosen(QStringLiteral("apple")); });
    connect(email, &GlassButton::clicked, this, &SignInChoices::emailChosen);
}

#include "moc_SignInChoices.cpp"
