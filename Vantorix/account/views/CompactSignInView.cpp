#include "account/views/CompactSignInView.h"

#include "foundation/OutsideText.h"

#include "platform/desktop/AppIcons.h"

#include "account/LoginEmailSteps.h"
#include "account/views/GlassButton.h"
#include "account/views/SignInChoices.h"
#include "account/views/GlassStyle.h"
#include "account/views/LoginBackdrop.h"
#include "account/views/LoginEmailStepsView.h"
#include "account/views/LoginFooter.h"
#include "account/views/LoginPromise.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

CompactSignInView::CompactSignInView(Deps deps, QWidget *parent) : QWidget(parent), m_deps(std::move(deps))
{
    setFixedSize(620, 280);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(32, 30, 32, 24);
    row->setSpacing(0);

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    auto *icon = new QLabel(this);
    icon->setTextFormat(Qt::PlainText);
    icon->setFixedSize(44, 44);
    icon->setPixmap(QPixmap::fromImage(appicons::applicationImage(44)));
    left->addWidget(icon);
    left->addSpacing(12);
    auto *title = new QLabel(QStringLiteral("Vantorix"), this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 26px; font-weight: bold; letter-spacing: -0.4px;"));
    left->addWidget(title);
    left->addSpacing(6);
    left->addWidget(new LoginPromise(14, this));
    left->addSpacing(18);
    auto *headline = new QHBoxLayout;
    headline->setSpacing(6);
    auto *arrow = new QLabel(this);
    arrow->setTextFormat(Qt::PlainText);
    arrow->setFixedSize(14, 14);
    QPixmap arrowPixmap(14, 14);
    arrowPixmap.fill(Qt::transparent);
    {
        QPainter p(&arrowPixmap);
        glass::paintSymbol(p, QRectF(0, 0, 14, 14), QStringLiteral("arrow.right.circle.fill"), glass::white(0.75));
    }
    arrow->setPixmap(arrowPixmap);
    auto *reason = new QLabel(m_deps.reason, this);
    reason->setTextFormat(Qt::PlainText);
    reason->setWordWrap(true);
    reason->setStyleSheet(QStringLiteral("color: white; font-size: 13.5px; font-weight: 600;"));
    reason->setAccessibleName(outsidetext::accessibleText(m_deps.reason));
    headline->addWidget(arrow, 0, Qt::AlignTop);
    headline->addWidget(reason, 1);
    left->addLayout(headline);
    left->addStretch();
    row->addLayout(left, 1);

    row->addSpacing(28);
    auto *separator = new QWidget(this);
    separator->setFixedWidth(1);
    separator->setStyleSheet(QStringLiteral("background: rgba(255,255,255,41);"));
    row->addWidget(separator);
    row->addSpacing(28);

    auto *rightBox = new QWidget(this);
    rightBox->setFixedWidth(268);
    auto *right = new QVBoxLayout(rightBox);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addStretch();
    m_stack = new QStackedLayout;
    auto *choices = new SignInChoices({40, 8, 11.5}, rightBox);
    m_buttons = choices;
    m_google = choices->googleButton();
    connect(choices, &SignInChoices::browserSignInChosen, this, [this](const QString &provider) {
        if (m_deps.onWebSignIn)
            m_deps.onWebSignIn(provider);
    });
    connect(choices, &SignInChoices::emailChosen, this, &CompactSignInView::showEmailSteps);
    m_stack->addWidget(m_buttons);
    right->addLayout(m_stack);
    right->addStretch();
    right->addSpacing(14);
    right->addWidget(new LoginFooter(11, m_deps.webSite, m_deps.openLink, rightBox));
    row->addWidget(rightBox);

    m_close = new GlassButton(QString(), GlassButton::Style::Close, 24, this);
    m_close->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_close, &GlassButton::clicked, this, [this] {
        if (m_deps.onClose)
            m_deps.onClose();
    });
}

void CompactSignInView::showEmailSteps()
{
    if (m_emailView || !m_deps.makeEmailSteps)
        return;
    QPointer<CompactSignInView> self(this);
    LoginEmailSteps *model = m_deps.makeEmailSteps(m_deps.onSignedIn, [self] {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->showButtons();
            });
    });
    m_emailView = new LoginEmailStepsView(model, this);
    m_stack->addWidget(m_emailView);
    m_stack->setCurrentWidget(m_emailView);
}

void CompactSignInView::showButtons()
{
    m_stack->setCurrentWidget(m_buttons);
    if (m_emailView) {
        m_emailView->hide();
        m_emailView->deleteLater();
        m_emailView = nullptr;
    }
}

void CompactSignInView::resizeEvent(QResizeEvent *)
{
    m_close->move(width() - 12 - m_close->width(), 12);
    m_close->raise();
}

void CompactSignInView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath card = glass::rounded(QRectF(rect()), 22);
    p.setClipPath(card);
    LoginBackdrop::paintBackdrop(p, rect(), 48);
    p.setClipping(false);
    p.setPen(QPen(glass::white(0.16), 1));
    p.drawPath(glass::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 22));
}

#include "moc_CompactSignInView.cpp"
