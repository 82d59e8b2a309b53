#pragma once
// What a host application gives the reader: its name (in notices), its
// accent colour, whether the reader is on by default, what to do before each
// reading (silence its own speech), how to open its reader settings, and its
// own selected text (none where it offers none).

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

struct ScreenReaderHost {
    QString name;
    QColor accent;
    bool enabledByDefault = false;
    std::function<void()> willRead;
    std::function<void()> openSettings;
    std::function<std::optional<QString>()> ownSelection;
};
