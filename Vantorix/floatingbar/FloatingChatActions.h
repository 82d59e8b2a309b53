#pragma once
// What the floating chat's content can ask of the window manager.

#include "floatingbar/FloatingChatMode.h"

#include <functional>

struct FloatingChatActions {
    std::function<void()> onClose;
    std::function<void()> onPopIntoMain;
    std::function<void()> onStartVoice;
    std::function<void(FloatingChatMode)> onModeChange;
    std::function<void()> onDragEnd;
};
