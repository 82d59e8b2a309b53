#pragma once
// The tray application's delegate from the start of its launch on: what the
// take keys, the surfaces' clicks and the command mode reach when they open a
// window or show the badge. Null before the launch and once the delegate is
// gone, so a call made then does nothing.

#include "shell/AppDelegate.h"

#include <QPointer>

namespace wiring {

class RunningDelegate {
public:
    AppDelegate *get() const { return m_delegate.data(); }
    void set(AppDelegate *delegate) { m_delegate = delegate; }

private:
    QPointer<AppDelegate> m_delegate;
};

}
