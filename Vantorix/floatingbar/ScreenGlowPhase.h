#pragma once
// What the screen glow shows of a take.

enum class ScreenGlowPhase { Listening, Working };
