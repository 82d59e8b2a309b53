#pragma once
// Small pieces the meetings widgets share: texts, the status colours and the
// status symbols.

#include "meetings/MeetingViewRules.h"
#include "meetings/core/MeetingsStore.h"

#include <QLabel>
#include <QWidget>

namespace meetingwidgets {

// A plain-text label (service texts are never read as markup). A wrapping
// one given outside text gets it through outsidetext::wrappable(), so a long
// unbroken run breaks instead of widening the window.
QLabel *text(const QString &content, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent,
             bool wrap = true);
// A one-line plain-text label for outside text (a title, a facts line): it
// takes the width it is given and cuts its text with "…" to it (or wraps to
// at most maximumLines lines, the last one cut).
QLabel *line(const QString &content, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent,
             int maximumLines = 1);
QColor statusColour(meetingrules::StatusColour colour, const QPalette &palette);
// Draws a status symbol ("clock", "checkmark.circle" …) in the box.
void paintSymbol(QPainter &p, const QRectF &box, const QString &symbol, const QColor &colour);

} // namespace meetingwidgets
