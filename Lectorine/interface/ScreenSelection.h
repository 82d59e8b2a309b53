#pragma once
// The unit a reading starts from: the text, and where it lives in the source
// application when known (the element and the selection's range there), so
// the spoken word can be found on screen.

#include "platform/desktop/Accessibility.h"

#include <QRectF>
#include <QString>

#include <optional>

struct ScreenSelection {
    QString text;
    ElementRef element; // none: read from elsewhere (the host, PRIMARY, a given text)
    std::optional<TextRange> range; // in the element's text
    std::optional<QRectF> bounds;
};
