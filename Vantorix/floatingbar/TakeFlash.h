#pragma once
// The short confirmation shown after a take.

enum class TakeFlash { Typed, LimitReached };
