#include "account/views/LoginEmailStepsView.h"

#include "account/LoginEmailSteps.h"
#include "account/views/GlassButton.h"
#include "account/views/LoginCodeBoxes.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
QString fieldStyle(double radius)
{
    return QStringLiteral(
               "QLineEdit { color: white; font-size: 15px; padding: 0 14px; background: rgba(255,255,255,26);"
               " border: 1px solid rgba(255,255,255,82); border-radius: %1px; }")
        .arg(radius);
}
}

LoginEmailStepsView::LoginEmailStepsView(LoginEmailSteps *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    m_model->setParent(this);
    const int rowSpacing = int(m_model->rowSpacing());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(int(m_model->errorSpacing()));
    m_stack = new QStackedLayout;
    outer->addLayout(m_stack);

    // The address step.
    auto *addressPage = new QWidget(this);
    auto *a = new QVBoxLayout(addressPage);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(rowSpacing);
    m_address = new QLineEdit(addressPage);
    m_address->setPlaceholderText(QStringLiteral("you@example.com"));
    m_address->setFixedHeight(int(m_model->fieldHeight()));
    m_address->setStyleSheet(fieldStyle(12));
    m_address->setText(m_model->email());
    connect(m_address, &QLineEdit::textEdited, m_model, &LoginEmailSteps::setEmail);
    connect(m_address, &QLineEdit::returnPressed, m_model, &LoginEmailSteps::sendCode);
    m_send = new GlassButton(QString(), GlassButton::Style::Primary, int(m_model->fieldHeight()), addressPage);
    connect(m_send, &GlassButton::clicked, m_model, &LoginEmailSteps::sendCode);
    auto *others = new GlassButton(QStringLiteral("Other ways to sign in"), GlassButton::Style::Link, 0, addressPage);
    others->setSymbol(QStringLiteral("chevron.left"));
    connect(others, &GlassButton::clicked, m_model, &LoginEmailSteps::otherWaysToSignIn);
    a->addWidget(m_address);
    a->addWidget(m_send);
    a->addSpacing(2);
    a->addWidget(others, 0, Qt::AlignLeft);
    m_stack->addWidget(addressPage);

    // The code step.
    auto *codePage = new QWidget(this);
    auto *c = new QVBoxLayout(codePage);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(rowSpacing);
    m_sentence = new QLabel(codePage);
    m_sentence->setTextFormat(Qt::PlainText);
    m_sentence->setWordWrap(true);
    m_sentence->setStyleSheet(
        QStringLiteral("color: rgba(255,255,255,204); font-size: %1px;").arg(m_model->sentenceSize()));
    auto *codeArea = new QWidget(codePage);
    codeArea->setFixedHeight(int(m_model->boxHeight()));
    m_boxes = new LoginCodeBoxes(m_model->boxHeight(), codeArea);
    m_code = new QLineEdit(codeArea);
    m_code->setAccessibleName(QStringLiteral("6-digit code"));
    m_code->setFixedHeight(int(m_model->boxHeight()));
    auto *faint = new QGraphicsOpacityEffect(m_code);
    faint->setOpacity(0.011);
    m_code->setGraphicsEffect(faint);
    auto *stackCode = new QStackedLayout(codeArea);
    stackCode->setStackingMode(QStackedLayout::StackAll);
    stackCode->addWidget(m_code);
    stackCode->addWidget(m_boxes);
    m_boxes->raise();
    connect(m_code, &QLineEdit::textEdited, m_model, [this](const QString &t) { m_model->codeChanged(t); });
    connect(m_code, &QLineEdit::returnPressed, m_model, &LoginEmailSteps::verifyCode);
    // A click on the boxes gives the keyboard to the code field under them,
    // also when the model still holds the code as focused: the click must
    // never leave the focus with the page around them.
    m_boxes->setFocusPolicy(Qt::ClickFocus);
    m_boxes->setFocusProxy(m_code);
    connect(m_boxes, &LoginCodeBoxes::clicked, this, [this] {
        m_model->setFocus(LoginEmailSteps::Focus::Code);
        m_code->setFocus(Qt::MouseFocusReason);
    });
    m_signIn = new GlassButton(QString(), GlassButton::Style::Primary, int(m_model->fieldHeight()), codePage);
    connect(m_signIn, &GlassButton::clicked, m_model, &LoginEmailSteps::verifyCode);
    // One link a line: side by side they do not fit the column whole.
    auto *links = new QVBoxLayout;
    links->setSpacing(6);
    auto *another = new GlassButton(QStringLiteral("Use another address"), GlassButton::Style::Link, 0, codePage);
    another->setSymbol(QStringLiteral("chevron.left"));
    connect(another, &GlassButton::clicked, m_model, &LoginEmailSteps::useAnotherAddress);
    m_resend = new GlassButton(QStringLiteral("Send a new code"), GlassButton::Style::Link, 0, codePage);
    connect(m_resend, &GlassButton::clicked, m_model, &LoginEmailSteps::sendCode);
    links->addWidget(another, 0, Qt::AlignLeft);
    links->addWidget(m_resend, 0, Qt::AlignLeft);
    c->addWidget(m_sentence);
    c->addWidget(codeArea);
    c->addWidget(m_signIn);
    c->addLayout(links);
    m_stack->addWidget(codePage);

    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: rgb(255,199,199); font-size: %1px;").arg(m_model->errorSize()));
    outer->addWidget(m_error);
    outer->addStretch();

    for (auto signal :
         {&LoginEmailSteps::stepChanged, &LoginEmailSteps::emailChanged, &LoginEmailSteps::codeUpdated,
          &LoginEmailSteps::isBusyChanged, &LoginEmailSteps::errorMessageChanged, &LoginEmailSteps::focusChanged})
        connect(m_model, signal, this, &LoginEmailStepsView::sync);
    sync();
}

GlassButton *LoginEmailStepsView::mainButton() const
{
    return m_model->step() == LoginEmailSteps::Step::Email ? m_send : m_signIn;
}

void LoginEmailStepsView::sync()
{
    const bool codeStep = m_model->step() == LoginEmailSteps::Step::Code;
    m_stack->setCurrentIndex(codeStep ? 1 : 0);
    if (m_address->text() != m_model->email())
        m_address->setText(m_model->email());
    GlassButton *main = mainButton();
    main->setText(m_model->mainButtonTitle());
    main->setEnabled(m_model->mainButtonEnabled());
    main->setFaceOpacity(m_model->mainButtonOpacity());
    m_resend->setEnabled(!m_model->isBusy());
    m_sentence->setText(m_model->codeSentence());
    if (m_code->text() != m_model->code())
        m_code->setText(m_model->code());
    m_boxes->setCode(m_model->code());
    const bool codeFocus = m_model->focus() == LoginEmailSteps::Focus::Code;
    m_boxes->setCodeFocused(codeFocus && codeStep);
    m_boxes->setCaretAnimated(codeFocus && codeStep && isVisible());
    if (codeFocus && codeStep)
        m_code->setFocus();
    else if (m_model->focus() == LoginEmailSteps::Focus::Email && !codeStep)
        m_address->setFocus();
    m_error->setVisible(m_model->hasError());
    m_error->setText(m_model->errorMessage());
}

#include "moc_LoginEmailStepsView.cpp"
