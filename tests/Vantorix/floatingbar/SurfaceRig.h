#pragma once
// A view model, a bar status and the screens of a test, on a hand-driven clock.

#include "floatingbar/FloatingBarController.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/FloatingBarStatus.h"
#include "pipeline/ContentViewModel.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/memory/MemoryScreenProvider.h"
#include "foundation/FoundationSettings.h"

#include <QCoreApplication>
#include <memory>

struct SurfaceRig {
    UserDefaults defaults;
    ManualClock clock;
    NotificationCenter center;
    MemoryScreenProvider screens;
    std::unique_ptr<ContentViewModel> vm;
    std::unique_ptr<FloatingBarStatus> status;
    bool microphone = true;

    explicit SurfaceRig(const QString &placement = QStringLiteral("bottom"), bool notch = false)
    {
        defaults.setString(floatingbarsettings::kPlacement.name, placement);
        defaults.setString(foundationsettings::kConnectedUserEmail.name, QStringLiteral("a@example.com"));
        if (notch)
            screens.setScreens({MemoryScreenProvider::notchedScreen("Built-in", QRectF(0, 0, 1512, 982), 185, 32)});
        else
            screens.setScreens({MemoryScreenProvider::plainScreen("Screen", QRectF(0, 0, 1440, 900), 25)});
        screens.setMainScreenIndex(0);
        screens.setPointer(QPointF(700, 400));
        ContentViewModel::Services vs;
        vs.defaults = &defaults;
        vs.clock = &clock;
        vs.scheduler = &clock;
        vs.notifications = &center;
        vs.fetchModelCatalog = false;
        vm = std::make_unique<ContentViewModel>(vs);
        FloatingBarStatus::Services s;
        s.defaults = &defaults;
        s.clock = &clock;
        s.scheduler = &clock;
        s.loadAccessToken = [] { return std::optional<QString>(QStringLiteral("tok")); };
        MemoryScreenProvider *scr = &screens;
        s.currentNotch = [scr] { return NotchGeometry::current(*scr); };
        s.microphoneAuthorized = [this] { return microphone; };
        status = std::make_unique<FloatingBarStatus>(s);
        status->refresh();
    }
    // The bar controller's collaborators: this rig's view model, status,
    // screens and clock, and the given focus coordinator.
    FloatingBarController::Services barServices(FloatingBarFocusCoordinator &focus)
    {
        FloatingBarController::Services s;
        s.viewModel = vm.get();
        s.status = status.get();
        s.focus = &focus;
        s.screens = &screens;
        s.clock = &clock;
        s.scheduler = &clock;
        return s;
    }
    // Delivers the queued take states.
    static void deliver()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};
