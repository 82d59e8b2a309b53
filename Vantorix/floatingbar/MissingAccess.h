#pragma once
// The first permission the user still has to grant.

enum class MissingAccess { Microphone, Accessibility };
