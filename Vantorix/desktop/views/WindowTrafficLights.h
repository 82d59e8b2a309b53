#pragma once
// The desktop window's own close, minimise and full-screen buttons, three
// circles 14 pt from its top-left corner. Close hides the window (leaving
// full screen first, and hiding once the window has left it); minimise
// iconifies (disabled and dimmed in full screen); the green one enters or
// leaves full screen, and with Shift held (not in full screen) fills the
// screen's work area, a second Shift+click restoring the earlier frame.
// They act on the window they are in, and follow its state changes.

#include <QWidget>

class QAbstractButton;

class WindowTrafficLights : public QWidget {
    Q_OBJECT
public:
    explicit WindowTrafficLights(bool closeOnly, QWidget *parent = nullptr);

    bool closeOnly() const { return m_closeOnly; }
    bool isFullScreen() const { return m_fullScreen; }
    QAbstractButton *closeButton() const { return m_close; }
    QAbstractButton *minimiseButton() const { return m_minimise; }
    QAbstractButton *fullScreenButton() const { return m_fullScreenButton; }

    // The actions, on a given window.
    static void hideWindow(QWidget *window);
    static void toggleFillScreen(QWidget *window);
    void fullScreenClicked(Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void follow(QWidget *window);
    void setFullScreen(bool fullScreen);

    bool m_closeOnly;
    bool m_fullScreen = false;
    QWidget *m_watched = nullptr;
    QAbstractButton *m_close = nullptr;
    QAbstractButton *m_minimise = nullptr;
    QAbstractButton *m_fullScreenButton = nullptr;
};
