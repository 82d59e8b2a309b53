#include "shell/views/TrayStatusItem.h"

#include "foundation/OutsideText.h"

#include "shell/views/StatusIconArt.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>

TrayStatusItem::TrayStatusItem(QObject *parent) : QObject(parent) {}

TrayStatusItem::~TrayStatusItem()
{
    remove();
}

QString TrayStatusItem::toolTipText(const QString &dictationKeys)
{
    if (dictationKeys.isEmpty())
        return QStringLiteral("Vantorix");
    return QString::fromUtf8("Vantorix — hold %1 to dictate").arg(dictationKeys);
}

void TrayStatusItem::setDictationKeys(const QString &dictationKeys)
{
    m_toolTip = toolTipText(dictationKeys);
    if (m_icon)
        m_icon->setToolTip(outsidetext::toolTip(m_toolTip));
}

bool TrayStatusItem::create()
{
    if (m_icon)
        return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon = new QSystemTrayIcon(this);
    m_base = statusiconart::statusBarIcon(22);
    m_current = m_base;
    m_icon->setIcon(QIcon(QPixmap::fromImage(m_current)));
    m_icon->setToolTip(outsidetext::toolTip(m_toolTip));
    connect(m_icon, &QSystemTrayIcon::activated, this, &TrayStatusItem::activate);
    m_icon->show();
    return true;
}

void TrayStatusItem::activate(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick: // the second of two quick left presses
        Q_EMIT leftClicked();
        break;
    case QSystemTrayIcon::Context:
        Q_EMIT rightClicked();
        break;
    case QSystemTrayIcon::MiddleClick:
    case QSystemTrayIcon::Unknown:
        break;
    }
}

void TrayStatusItem::remove()
{
    if (m_openMenu)
        m_openMenu->close();
    if (!m_icon)
        return;
    m_icon->hide();
    delete m_icon;
    m_icon = nullptr;
}

bool TrayStatusItem::exists() const
{
    return m_icon != nullptr;
}

void TrayStatusItem::setBadge(bool on)
{
    if (!m_icon)
        return;
    m_current = on ? statusiconart::badged(m_base) : m_base;
    m_icon->setIcon(QIcon(QPixmap::fromImage(m_current)));
}

QRect TrayStatusItem::geometry() const
{
    return m_icon ? m_icon->geometry() : QRect();
}

void TrayStatusItem::popUpMenu()
{
    if (!makeMenu)
        return;
    if (m_openMenu)
        m_openMenu->close();
    QMenu *menu = makeMenu();
    m_openMenu = menu;
    const QRect icon = geometry();
    QPoint at = icon.isValid() ? icon.bottomLeft() : QCursor::pos();
    // Open upwards when the icon sits at the bottom of the screen.
    if (QScreen *screen = QGuiApplication::screenAt(at)) {
        const QSize hint = menu->sizeHint();
        if (at.y() + hint.height() > screen->availableGeometry().bottom() && icon.isValid())
            at = QPoint(icon.left(), icon.top() - hint.height());
    }
    menu->popup(at);
}

#include "moc_TrayStatusItem.cpp"
