#pragma once
// The one preview window of a history entry, beside the history panel: the
// whole text (scrollable, selectable), the picture with its size, or the
// file's name and path, on a rounded card. It floats above ordinary windows,
// never takes the keyboard, and at most one exists.

#include "Holdwell/store/core/ClipboardItem.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <memory>

class ScreenProvider;
class WindowSurfaces;

class PreviewWindow {
public:
    PreviewWindow(ScreenProvider &screens, WindowSurfaces *surfaces);
    ~PreviewWindow();

    // Beside the history panel's frame (y-up space). A short one-line text
    // gets none and leaves the one shown alone.
    void show(const ClipboardItem &item, const QRectF &panel);
    void hide();
    QWidget *window() const { return m_window.data(); }

    // The card alone (its ideal size for texts and files), for renders.
    static QWidget *makeCard(const ClipboardItem &item, QWidget *parent = nullptr);

private:
    ScreenProvider &m_screens;
    WindowSurfaces *m_surfaces;
    QPointer<QWidget> m_window;
};
