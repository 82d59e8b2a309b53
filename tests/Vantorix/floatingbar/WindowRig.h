#pragma once
// A window manager over memory windows, screens and window surfaces, on a
// hand-driven clock.

#include "floatingbar/EmployeeChatSelection.h"
#include "floatingbar/MemoryFloatingChatPanel.h"
#include "floatingbar/MemoryManagedWindow.h"
#include "floatingbar/MemoryTrashPanel.h"
#include "floatingbar/WindowManager.h"
#include "pipeline/ContentViewModel.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"
#include "platform/memory/MemoryScreenProvider.h"

#include <QCoreApplication>
#include <QList>
#include <memory>

struct MemorySignInPanel : SignInPanelHandle {
    QString message;
    std::function<void(SignInPanelHandle *)> onClosed;
    int presented = 0;
    bool closing = false;
    bool orderedOut = false;
    void present() override { ++presented; }
    void dismiss() override { closing = true; }
    bool isClosing() const override { return closing; }
    void orderOut() override { orderedOut = true; }
    // The fade-out ended.
    void finishClosing() { onClosed(this); }
};

struct WindowRig {
    UserDefaults defaults;
    ManualClock clock;
    NotificationCenter center;
    MemoryScreenProvider screens;
    MemoryWindowSurfaces surfaces;
    LocalEmployeeChatSelection employees;
    std::unique_ptr<ContentViewModel> vm;
    std::unique_ptr<WindowManager> wm;
    QList<MemoryManagedWindow *> desktops, hubs;
    QList<std::shared_ptr<MemorySignInPanel>> panels;
    std::shared_ptr<MemoryFloatingChatPanel> chat;
    QList<std::shared_ptr<MemoryTrashPanel>> trashes;
    std::optional<QString> token = QStringLiteral("tok");

    explicit WindowRig(QRectF screen = QRectF(0, 0, 1440, 900), double menuBar = 25)
    {
        if (!screen.isEmpty()) {
            screens.setScreens({MemoryScreenProvider::plainScreen("Screen", screen, menuBar)});
            screens.setMainScreenIndex(0);
        }
        ContentViewModel::Services vs;
        vs.defaults = &defaults;
        vs.clock = &clock;
        vs.scheduler = &clock;
        vs.notifications = &center;
        vs.fetchModelCatalog = false;
        vm = std::make_unique<ContentViewModel>(vs);
        WindowManager::Services s;
        s.screens = &screens;
        s.defaults = &defaults;
        s.notifications = &center;
        s.clock = &clock;
        s.scheduler = &clock;
        s.surfaces = &surfaces;
        s.ownPid = 4242;
        s.employees = &employees;
        s.loadAccessToken = [this] { return token; };
        s.makeDesktopWindow = [this](std::function<void()>) {
            auto w = std::make_unique<MemoryManagedWindow>();
            desktops << w.get();
            return w;
        };
        s.makeChatHub = [this](const QRectF &, std::function<void()>) {
            auto w = std::make_unique<MemoryManagedWindow>();
            hubs << w.get();
            return w;
        };
        s.makeSignInPanel = [this](const QString &message, WindowManager::SignedIn,
                                   std::function<void(SignInPanelHandle *)> onClosed) {
            auto p = std::make_shared<MemorySignInPanel>();
            p->message = message;
            p->onClosed = std::move(onClosed);
            panels << p;
            return std::static_pointer_cast<SignInPanelHandle>(p);
        };
        s.makeFloatingChatPanel = [this](WindowManager::FloatingChatActions) {
            chat = std::make_shared<MemoryFloatingChatPanel>();
            return std::static_pointer_cast<FloatingChatPanel>(chat);
        };
        s.makeTrashPanel = [this](const QRectF &) {
            auto t = std::make_shared<MemoryTrashPanel>();
            trashes << t;
            return std::static_pointer_cast<TrashPanel>(t);
        };
        wm = std::make_unique<WindowManager>(s);
        wm->setViewModel(vm.get());
    }
    static void deliver()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};
