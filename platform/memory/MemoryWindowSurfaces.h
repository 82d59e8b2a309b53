#pragma once
// Records the shapes and flags asked for; answers from fields tests set.

#include "platform/WindowSurfaces.h"

#include <QHash>

class MemoryWindowSurfaces : public WindowSurfaces {
public:
    void setInputRegion(quintptr w, const QRegion &r) override { inputRegions[w] = r; }
    void setBoundingRegion(quintptr w, const QRegion &r) override { boundingRegions[w] = r; }
    void clearBoundingRegion(quintptr w) override { boundingRegions.remove(w); }
    void setOnAllDesktops(quintptr w) override { allDesktops.append(w); }
    bool isViewable(quintptr w) const override { return !hiddenFromScreen.contains(w); }
    bool hasCompositingManager() const override { return compositing; }
    quintptr activeWindow() const override { return active; }

    QHash<quintptr, QRegion> inputRegions;
    QHash<quintptr, QRegion> boundingRegions;
    QList<quintptr> allDesktops;
    QList<quintptr> hiddenFromScreen;
    bool compositing = true;
    quintptr active = 0;
};
