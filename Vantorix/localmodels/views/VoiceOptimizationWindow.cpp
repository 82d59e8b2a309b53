#include "localmodels/views/VoiceOptimizationWindow.h"

#include "localmodels/VoiceOptimizationController.h"
#include "localmodels/views/VoiceOptimizationView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

VoiceOptimizationWindow::VoiceOptimizationWindow(VoiceOptimizationController &controller, QObject *parent)
    : QObject(parent), m_c(controller)
{}

VoiceOptimizationWindow::~VoiceOptimizationWindow()
{
    delete m_view.data();
}

QWidget *VoiceOptimizationWindow::window() const
{
    return m_view.data();
}

void VoiceOptimizationWindow::show()
{
    if (!m_view) {
        m_view = new VoiceOptimizationView(m_c);
        m_view->setWindowTitle(QStringLiteral("Voice Recognition Optimization"));
        m_view->resize(760, 600);
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_view->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_view->move(frame.topLeft());
        }
        m_view->installEventFilter(this);
        // Esc closes the window as its title bar's close button does.
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_view);
        connect(escape, &QShortcut::activated, m_view, &QWidget::close);
    }
    m_c.startRAMTimer();
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
}

bool VoiceOptimizationWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::Hide)
        m_c.stopRAMTimer();
    return QObject::eventFilter(watched, event);
}

#include "moc_VoiceOptimizationWindow.cpp"
