#include "account/views/ConnectConfirmPrompt.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ConnectConfirmPrompt::ConnectConfirmPrompt(const QString &email, std::function<void(bool)> onAnswer, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), m_answer(std::move(onAnswer))
{
    setWindowTitle(QStringLiteral("Vantorix"));
    auto *v = new QVBoxLayout(this);
    m_question = new QLabel(QStringLiteral("A web page asks to sign Vantorix in as ") + email
                                + QStringLiteral(". Sign in with this account?"),
                            this);
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    v->addWidget(m_question);
    auto *note = new QLabel(
        QStringLiteral("You did not start a sign-in from Vantorix. Cancel if you do not recognise it."), this);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    v->addWidget(note);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto *connectButton = new QPushButton(QStringLiteral("Connect"), this);
    cancel->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(connectButton);
    v->addLayout(row);
    connect(cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(connectButton, &QPushButton::clicked, this, [this] { answer(true); });
    setFixedWidth(380);
}

QString ConnectConfirmPrompt::question() const
{
    return m_question->text();
}

void ConnectConfirmPrompt::answer(bool accept)
{
    auto callback = std::move(m_answer);
    m_answer = nullptr;
    if (callback)
        callback(accept);
    hide();
    deleteLater();
}

void ConnectConfirmPrompt::closeEvent(QCloseEvent *event)
{
    if (m_answer)
        answer(false);
    event->accept();
}

#include "moc_ConnectConfirmPrompt.cpp"
