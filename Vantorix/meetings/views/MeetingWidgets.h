#pragma once
// Small pieces the meetings widgets share: texts, the status colours and the
// status symbols.

#include "meetings/MeetingViewRules.h"
#include "meetings/core/MeetingsStore.h"

#include <QLabel>
#include <QWidget>

namespace meetingwidgets {

// A plain-text label (service texts are never read as markup).
QLabel *text(const QString &content, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent,
             bool wrap = true);
QColor statusColour(meetingrules::StatusColour colour, const QPalette &palette);
// Draws a status symbol ("clock", "checkmark.circle" …) in the box.
void paintSymbol(QPainter &p, const QRectF &box, const QString &symbol, const QColor &colour);

} // namespace meetingwidgets
