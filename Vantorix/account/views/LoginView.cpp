#include "account/views/LoginView.h"

#include "platform/desktop/AppIcons.h"

#include "account/LoginEmailSteps.h"
#include "account/views/GlassButton.h"
#include "account/views/SignInChoices.h"
#include "account/views/GlassStyle.h"
#include "account/views/LoginBackdrop.h"
#include "account/views/LoginEmailStepsView.h"
#include "account/views/LoginFooter.h"
#include "account/views/LoginPromise.h"
#include "account/views/LoginSeaVideo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *appIcon(int side, int radius, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setTextFormat(Qt::PlainText);
    icon->setFixedSize(side, side);
    icon->setPixmap(QPixmap::fromImage(appicons::applicationImage(side)));
    icon->setStyleSheet(QStringLiteral("border-radius: %1px;").arg(radius));
    return icon;
}

} // namespace

LoginView::LoginView(Deps deps, QWidget *parent) : QWidget(parent), m_deps(std::move(deps))
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, glass::pageBlue());
    setPalette(pal);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *sea = new LoginSeaVideo(m_deps.reduceMotion, this);
    row->addWidget(sea, 1);

    auto *column = new LoginBackdrop(48, this);
    column->setFixedWidth(320);
    row->addWidget(column);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(56, 40, 56, 40);
    v->setSpacing(0);
    v->addStretch();
    v->addWidget(appIcon(52, 12, column));
    v->addSpacing(14);
    auto *title = new QLabel(QStringLiteral("Vantorix"), column);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 34px; font-weight: bold; letter-spacing: -0.6px;"));
    v->addWidget(title);
    v->addSpacing(10);
    v->addWidget(new LoginPromise(16, column));
    v->addSpacing(28);

    m_stack = new QStackedLayout;
    auto *choices = new SignInChoices({46, 10, 12}, column);
    m_start = choices;
    m_google = choices->googleButton();
    connect(choices, &SignInChoices::browserSignInChosen, this, [this](const QString &provider) {
        if (m_deps.startBrowserSignIn)
            m_deps.startBrowserSignIn(provider);
    });
    connect(choices, &SignInChoices::emailChosen, this, [this] { setStep(Step::Email); });
    m_stack->addWidget(m_start);
    v->addLayout(m_stack);
    v->addStretch();
    v->addWidget(new LoginFooter(12, m_deps.webSite, m_deps.openLink, column));
    setFocusPolicy(Qt::StrongFocus);
}

void LoginView::showEvent(QShowEvent *)
{
    // Return on the three buttons is Google's: the keys come to the page.
    if (m_step == Step::Start)
        setFocus(Qt::OtherFocusReason);
}

void LoginView::setStep(Step step)
{
    m_step = step;
    if (step == Step::Start) {
        m_stack->setCurrentWidget(m_start);
        if (m_emailView) {
            // The e-mail steps start afresh every time they are entered.
            m_emailView->hide();
            m_emailView->deleteLater();
            m_emailView = nullptr;
        }
        return;
    }
    if (!m_emailView && m_deps.makeEmailSteps) {
        QPointer<LoginView> self(this);
        LoginEmailSteps *model = m_deps.makeEmailSteps([self] {
            if (self)
                QTimer::singleShot(0, self, [self] {
                    if (self)
                        self->setStep(Step::Start);
                });
        });
        m_emailView = new LoginEmailStepsView(model, this);
        m_stack->addWidget(m_emailView);
    }
    if (m_emailView)
        m_stack->setCurrentWidget(m_emailView);
}

void LoginView::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_step == Step::Start) {
        m_google->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

#include "moc_LoginView.cpp"
