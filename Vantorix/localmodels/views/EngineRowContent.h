#pragma once
// What one engine's row of the benchmark window shows: its meters (label,
// value, bar fraction, colour) and its text line, from the controller's
// latest results.

#include "localmodels/VoiceOptimizationController.h"

#include <QColor>
#include <QList>
#include <QString>

struct EngineRowContent {
    struct Meter {
        QString label;
        QString value; // "—" when there is none
        double fraction = 0; // 0…1
        QColor colour;
    };
    enum class Line { None, Text, Failure };

    QList<Meter> meters;
    // Shown after the meters of a cold/warm result that could not be forced cold.
    bool residentNote = false;
    Line line = Line::None;
    QString text; // the transcript, or the failure's sentence

    static const QString kFailure;
    static EngineRowContent of(const VoiceOptimizationController &c, const ASREngine &engine);
};
