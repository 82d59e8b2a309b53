#include "screencontext/TextRecognitionFallback.h"

#include "foundation/FileLog.h"

#include <algorithm>
#include <cmath>

namespace recognition {

QString noTextMarker()
{
    return QStringLiteral("No text detected on screen");
}

CaptureError error(int code)
{
    const QString domain = QStringLiteral("ScreenContextManager");
    switch (code) {
    case 1:
        return {domain, 1, QStringLiteral("Could not find main display")};
    case 2:
        return {domain, 2,
                QStringLiteral("Failed to capture screen - no frame received. Screen capture needs an X11 session "
                               "whose server Vantorix can read.")};
    case 3:
        return {domain, 3, QStringLiteral("Failed to get image buffer")};
    default:
        return {domain, 4, QStringLiteral("Failed to create CGImage")};
    }
}

QSize ocrCaptureSize(QSize display)
{
    const int w = display.width();
    const int h = display.height();
    const int longer = std::max(w, h);
    const double scale = longer > 0 ? std::min(1.0, double(kMaxCaptureDimension) / longer) : 1.0;
    auto side = [scale](int v) {
        const int s = int(double(v) * scale);
        return s < 2 ? 1 : s;
    };
    return QSize(side(w), side(h));
}

namespace {
bool readsBefore(const TextObservation &a, const TextObservation &b)
{
    const double ay = a.box.y();
    const double by = b.box.y();
    if (std::abs(ay - by) > kOrderTolerance)
        return ay > by;
    return a.box.x() < b.box.x();
}
} // namespace

void sortObservations(QList<TextObservation> &observations)
{
    // Each element moves left past the ones it reads before; equal ones keep
    // their order.
    for (qsizetype i = 1; i < observations.size(); ++i) {
        TextObservation moving = observations.at(i);
        qsizetype j = i;
        while (j > 0 && readsBefore(moving, observations.at(j - 1))) {
            observations[j] = observations.at(j - 1);
            --j;
        }
        observations[j] = std::move(moving);
    }
}

QStringList groupLines(const QList<TextObservation> &observations)
{
    double reference = -1;
    QStringList line;
    QStringList lines;
    for (const TextObservation &o : observations) {
        if (!o.candidate)
            continue;
        const double y = o.box.y();
        if (reference < 0 || std::abs(y - reference) < kLineTolerance) {
            line.append(*o.candidate);
        } else {
            if (!line.isEmpty())
                lines.append(line.join(u' '));
            line = QStringList{*o.candidate};
        }
        reference = y;
    }
    if (!line.isEmpty())
        lines.append(line.join(u' '));
    return lines;
}

std::variant<QString, CaptureError> recognizedText(RecognitionOutcome outcome)
{
    if (outcome.error)
        return *outcome.error;
    if (outcome.notObservations) {
        verboseLog(QStringLiteral("[ScreenContextManager] No text observations found"));
        return noTextMarker();
    }
    verboseLog(QStringLiteral("[ScreenContextManager] Found %1 text observations").arg(outcome.observations.size()));
    sortObservations(outcome.observations);
    return groupLines(outcome.observations).join(u'\n');
}

} // namespace recognition
