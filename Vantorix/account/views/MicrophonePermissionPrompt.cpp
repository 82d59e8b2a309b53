#include "account/views/MicrophonePermissionPrompt.h"

#include "account/views/MicrophonePermissionView.h"
#include "foundation/FileLog.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

MicrophonePermissionPrompt::MicrophonePermissionPrompt(std::function<void()> showMicrophoneHelp, QObject *parent)
    : QObject(parent), m_showHelp(std::move(showMicrophoneHelp))
{}

MicrophonePermissionPrompt::~MicrophonePermissionPrompt()
{
    delete m_window;
}

void MicrophonePermissionPrompt::showMicrophonePermissionPrompt()
{
    if (QThread::currentThread() != thread()) {
        QPointer<MicrophonePermissionPrompt> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->showNow();
            },
            Qt::QueuedConnection);
        return;
    }
    showNow();
}

void MicrophonePermissionPrompt::closeMicrophonePermissionPrompt()
{
    if (QThread::currentThread() != thread()) {
        QPointer<MicrophonePermissionPrompt> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self)
                    self->closeNow();
            },
            Qt::QueuedConnection);
        return;
    }
    closeNow();
}

void MicrophonePermissionPrompt::microphonePromptOpenSettings()
{
    if (m_showHelp)
        m_showHelp();
    closeMicrophonePermissionPrompt();
}

void MicrophonePermissionPrompt::showNow()
{
    if (m_window && m_window->isVisible()) {
        m_window->raise();
        return;
    }
    closeNow();
    QPointer<MicrophonePermissionPrompt> self(this);
    auto *window = new QWidget(nullptr,
                               Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    window->setWindowTitle(QStringLiteral("Microphone Permission Required"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new MicrophonePermissionView(
        [self] {
            if (self)
                self->microphonePromptOpenSettings();
        },
        [self] {
            if (self)
                self->closeMicrophonePermissionPrompt();
        },
        window));
    window->setFixedSize(420, 320);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect v = screen->availableGeometry();
        window->move(v.center().x() - 210, v.center().y() - 160);
    }
    m_window = window;
    window->show();
    window->raise();
    window->activateWindow();
    verboseLog(QStringLiteral("✅ Microphone permission prompt shown"));
}

void MicrophonePermissionPrompt::closeNow()
{
    if (!m_window)
        return;
    m_window->hide();
    m_window->deleteLater();
    m_window = nullptr;
    verboseLog(QStringLiteral("✅ Microphone permission prompt closed"));
}

#include "moc_MicrophonePermissionPrompt.cpp"
