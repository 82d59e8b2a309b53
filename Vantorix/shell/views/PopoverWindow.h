#pragma once
// The popover: a frameless tool window under the status item (else at the
// pointer) holding the popover's content; it takes the keyboard focus, and
// Return presses the button the keyboard is on.

#include "shell/ShellRoles.h"

#include <QRect>
#include <QWidget>
#include <functional>

class MenuBarView;

class PopoverWindow : public QWidget, public shellroles::Popover {
    Q_OBJECT
public:
    explicit PopoverWindow(MenuBarView *content, QWidget *parent = nullptr);

    bool isShown() const override { return isVisible(); }
    void show() override;
    void close(bool animated) override;
    void hideEverything() override;

    // The status item's place on screen, when known.
    std::function<QRect()> anchor;
    MenuBarView *content() const { return m_content; }
    // Sizes the window to all its content needs at its width, up to the
    // height of its screen (QWidget::adjustSize stops at two thirds of it).
    static void fitToContent(QWidget *window);

Q_SIGNALS:
    // After every close, also the ones the window does itself.
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *) override;

private:
    MenuBarView *m_content;
};
