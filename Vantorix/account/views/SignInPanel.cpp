#include "account/views/SignInPanel.h"

#include "account/views/GlassButton.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

SignInPanel::SignInPanel(CompactSignInView::Deps deps, std::function<void(SignInPanel *)> onClose, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_onClose(std::move(onClose))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Sign in to Vantorix"));
    QPointer<SignInPanel> self(this);
    auto web = deps.onWebSignIn;
    deps.onWebSignIn = [self, web](const QString &provider) {
        if (web)
            web(provider); // started; not awaited
        if (self)
            self->dismiss();
    };
    deps.onClose = [self] {
        if (self)
            self->dismiss();
    };
    m_view = new CompactSignInView(std::move(deps), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFixedSize(620, 280);
}

QPoint SignInPanel::placement(const QRect &visible, const QSize &size)
{
    return QPoint(visible.x() + (visible.width() - size.width()) / 2,
                  visible.y() + (visible.height() - size.height()) / 2 - 40);
}

void SignInPanel::present()
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    if (screen)
        move(placement(screen->availableGeometry(), size()));
    setWindowOpacity(0);
    show();
    raise();
    activateWindow();
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeInMs);
    fade->setEasingCurve(QEasingCurve::OutCubic);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SignInPanel::dismiss()
{
    if (m_isClosing)
        return;
    m_isClosing = true;
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeOutMs);
    fade->setStartValue(windowOpacity());
    fade->setEndValue(0.0);
    QPointer<SignInPanel> self(this);
    connect(fade, &QPropertyAnimation::finished, this, [self] {
        if (!self)
            return;
        self->hide();
        if (self->m_onClose)
            self->m_onClose(self);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SignInPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !m_view->showsEmailSteps()) {
        m_view->googleButton()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

#include "moc_SignInPanel.cpp"
