#pragma once
// The compact sign-in panel as the window manager drives it. The panel calls
// the close action it was made with, once, when its dismissal has ended.

class SignInPanelHandle {
public:
    virtual ~SignInPanelHandle() = default;
    // Shows the panel (again) in front.
    virtual void present() = 0;
    // Fades the panel out; does nothing while it is already closing.
    virtual void dismiss() = 0;
    virtual bool isClosing() const = 0;
    // Hidden at once, without the close action.
    virtual void orderOut() = 0;
};
