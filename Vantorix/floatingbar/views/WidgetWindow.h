#pragma once
// A top-level widget as a window the window manager keeps: frames converted
// between ScreenProvider's y-up space and the window system once, here; the
// window's close command asks the manager first (a refused close keeps the
// window, which the manager hides instead). A minimum content size limits
// what the user can resize the window to; a frame the program sets is never
// held back by it (the minimum yields to that frame until a larger one comes).
//
// owned: the widget goes with this object; otherwise it belongs to someone
// else and is only driven here.

#include "floatingbar/ManagedWindow.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class ScreenProvider;

class WidgetWindow : public QObject, public ManagedWindow {
    Q_OBJECT
public:
    WidgetWindow(QWidget *widget, bool owned, ScreenProvider &screens);
    ~WidgetWindow() override;

    QWidget *widget() const { return m_widget; }

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    bool isVisible() const override;
    void orderFrontRegardless() override;
    void orderOut() override;
    void dispose() override;
    void setIgnoresMouseEvents(bool ignores) override;
    bool isOnScreen() const override;
    void makeKeyAndOrderFront() override;
    bool isFullScreen() const override;
    bool isMinimized() const override;
    void setLevel(WindowLevel level) override;
    void setMinimumContentSize(const QSizeF &size) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_widget;
    bool m_owned;
    ScreenProvider &m_screens;
    QSize m_minimum;
};
