#pragma once
// Offscreen rendering and the store, notifications and take model the view tests share.

#include "HotkeyRig.h"

#include "hotkeys/VoiceHotkeyStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

namespace viewsfixture {

// Renders a widget beside the test executable and tells whether anything was drawn.
inline bool renderNonBlank(QWidget &w, const QString &name)
{
    w.adjustSize();
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w.render(&image);
    image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name + QStringLiteral(".png")));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

struct Views {
    UserDefaults defaults;
    NotificationCenter notifications;
    VoiceHotkeyStore store{defaults};
    hotkeyrig::MemoryTakeModel model;
};

} // namespace viewsfixture
