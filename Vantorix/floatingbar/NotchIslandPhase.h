#pragma once
// What the notch island shows of a take; the order indexes the haptic patterns.

#include <QString>

enum class NotchIslandPhase { Listening, Writing, Typed, LimitReached };

inline QString notchIslandPhaseName(NotchIslandPhase p)
{
    switch (p) {
    case NotchIslandPhase::Listening:
        return QStringLiteral("listening");
    case NotchIslandPhase::Writing:
        return QStringLiteral("writing");
    case NotchIslandPhase::Typed:
        return QStringLiteral("typed");
    case NotchIslandPhase::LimitReached:
        return QStringLiteral("limitReached");
    }
    return {};
}
