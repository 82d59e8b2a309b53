#pragma once
// The floating chat's two modes: docked as a sidebar, or an edge bubble.

enum class FloatingChatMode { Expanded, Collapsed };
