#include "screencontext/InspectorValueText.h"

#include "platform/KeyNames.h"

#include <cmath>
#include <limits>

namespace inspectortext {

QString wholeNumber(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // 2^63 is the first double beyond the range; the smallest value, -2^63, fits.
    if (value >= 9223372036854775808.0)
        return QString::number(std::numeric_limits<qint64>::max());
    if (value < -9223372036854775808.0)
        return QString::number(std::numeric_limits<qint64>::min());
    return QString::number(qint64(std::trunc(value)));
}

QString point(QPointF p)
{
    return QStringLiteral("(%1, %2)").arg(wholeNumber(p.x()), wholeNumber(p.y()));
}

namespace {
QString sizeText(double width, double height)
{
    return wholeNumber(width) + QStringLiteral("×") + wholeNumber(height);
}
} // namespace

QString describeAXValue(const AccessibleValue &value)
{
    using Kind = AccessibleValue::Kind;
    switch (value.kind) {
    case Kind::Text:
        return value.text;
    case Kind::Boolean:
        return value.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Number:
        return QString::number(value.number);
    case Kind::Point:
        return point(value.rect.topLeft());
    case Kind::Size:
        return sizeText(value.rect.width(), value.rect.height());
    case Kind::Rect: {
        const QRectF r = value.rect.normalized();
        return point(r.topLeft()) + QLatin1Char(' ') + sizeText(r.width(), r.height());
    }
    case Kind::Range:
        return QStringLiteral("{loc:%1, len:%2}").arg(value.location).arg(value.length);
    case Kind::Error:
        return QStringLiteral("<AXError>");
    case Kind::Illegal:
        return QStringLiteral("<illegal>");
    case Kind::OtherValue:
        return QStringLiteral("<AXValue>");
    case Kind::List:
        return QStringLiteral("[%1 item%2]").arg(value.count).arg(value.count == 1 ? QString() : QStringLiteral("s"));
    case Kind::Url:
        return value.text.isEmpty() ? QStringLiteral("<url>") : value.text;
    case Kind::Element:
        return QStringLiteral("<AXUIElement: %1>").arg(value.text.isEmpty() ? QStringLiteral("?") : value.text);
    case Kind::Other:
        return value.text;
    }
    return value.text;
}

QString modifierGlyphs(quint32 modifiers)
{
    QStringList held;
    if (modifiers & MonitoredEvent::CapsLock)
        held << keynames::capsLock();
    if (modifiers & MonitoredEvent::Shift)
        held << keynames::shift();
    if (modifiers & MonitoredEvent::Control)
        held << keynames::control();
    if (modifiers & MonitoredEvent::Alt)
        held << keynames::alt();
    if (modifiers & MonitoredEvent::Super)
        held << keynames::super();
    return held.isEmpty() ? QStringLiteral("none") : held.join(QLatin1Char('+'));
}

} // namespace inspectortext
