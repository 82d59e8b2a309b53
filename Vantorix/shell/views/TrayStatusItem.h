#pragma once
// The status item as a system tray icon (StatusNotifierItem over D-Bus, else
// XEmbed). A left click (Trigger) and a right click (Context) go to the
// application delegate; the menu is a fresh one popped up at the icon, never
// the icon's own context menu, so its widget rows survive.
//
// A left press that follows the previous one within the double-click interval
// comes from the XEmbed icon as DoubleClick alone, without a Trigger of its
// own: it is a left click like any other, so a quick second click still
// toggles the popover.

#include "shell/ShellRoles.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSystemTrayIcon>
#include <functional>

#include <QMenu>

class TrayStatusItem : public QObject, public shellroles::StatusItem {
    Q_OBJECT
public:
    explicit TrayStatusItem(QObject *parent = nullptr);
    ~TrayStatusItem() override;

    bool create() override;
    void remove() override;
    bool exists() const override;
    void setBadge(bool on) override;
    void popUpMenu() override;

    std::function<QMenu *()> makeMenu;
    // "Vantorix — hold Right Ctrl to dictate", with the dictation shortcut's
    // display text; only "Vantorix" until the keys are known.
    static QString toolTipText(const QString &dictationKeys);
    void setDictationKeys(const QString &dictationKeys);
    QString toolTip() const { return m_toolTip; }
    // The icon's place on screen; empty when the tray does not tell.
    QRect geometry() const;
    QImage currentImage() const { return m_current; }
    QMenu *openMenu() const { return m_openMenu; }
    // The icon's activation: emits leftClicked or rightClicked, or nothing
    // for the reasons the delegate has no use for (middle click, unknown).
    void activate(QSystemTrayIcon::ActivationReason reason);

Q_SIGNALS:
    void leftClicked();
    void rightClicked();

private:
    QSystemTrayIcon *m_icon = nullptr;
    QImage m_base;
    QImage m_current;
    QPointer<QMenu> m_openMenu;
    QString m_toolTip = toolTipText({});
};
