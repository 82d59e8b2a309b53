#pragma once
// The floating bar's window over a test's view model and status, on a
// hand-driven clock, with memory window surfaces.

#include "floatingbar/FloatingBarController.h"
#include "floatingbar/FloatingBarFocusCoordinator.h"
#include "floatingbar/views/RecordingWindow.h"

#include "../SurfaceRig.h"

#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include <QImage>
#include <memory>

struct BarViewRig : SurfaceRig {
    FloatingBarFocusCoordinator focus;
    MemoryWindowSurfaces surfaces;
    std::unique_ptr<FloatingBarController> controller;
    std::unique_ptr<RecordingWindow> window;
    int stopRequests = 0;
    explicit BarViewRig(const QString &placement = QStringLiteral("bottom")) : SurfaceRig(placement)
    {
        controller = std::make_unique<FloatingBarController>(barServices(focus));
        RecordingWindow::Services w;
        w.controller = controller.get();
        w.viewModel = vm.get();
        w.status = status.get();
        w.focus = &focus;
        w.screens = &screens;
        w.surfaces = &surfaces;
        w.clock = &clock;
        w.holdKeys = [] { return QStringList{QStringLiteral("fn"), QStringLiteral("⌃")}; };
        w.stopActiveRecordingMode = [this] { ++stopRequests; };
        window = std::make_unique<RecordingWindow>(w);
        window->resize(300, 84);
    }
    QImage render()
    {
        clock.advance(1000); // past the content's fade-in
        return window->grab().toImage();
    }
};
