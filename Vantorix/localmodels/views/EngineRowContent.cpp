#include "localmodels/views/EngineRowContent.h"

const QString EngineRowContent::kFailure = QStringLiteral("No result (model/daemon unavailable or errored).");

namespace {
const QColor kOrange(0xf0, 0x8c, 0x1a);
const QColor kGreenBar(0x34, 0xa8, 0x53);
const QColor kPurple(0x9b, 0x59, 0xd0);
const QColor kBlue(0x2f, 0x7c, 0xf6);

EngineRowContent::Meter meter(const QString &label, std::optional<double> value, const QString &unit, double scale,
                              const QColor &colour)
{
    EngineRowContent::Meter m;
    m.label = label;
    m.colour = colour;
    m.value = value ? QString::number(*value, 'f', 0) + u' ' + unit : QStringLiteral("—");
    m.fraction = value ? std::clamp(*value / scale, 0.0, 1.0) : 0.0;
    return m;
}
} // namespace

EngineRowContent EngineRowContent::of(const VoiceOptimizationController &c, const ASREngine &engine)
{
    EngineRowContent row;
    const auto cw = c.coldWarm().constFind(engine.rawValue);
    const bool hasColdWarm = cw != c.coldWarm().cend();
    const auto single = c.results().constFind(engine.rawValue);
    const bool hasSingle = single != c.results().cend();
    if (hasColdWarm) {
        row.meters << meter(cw->forcedCold ? QStringLiteral("Cold (load)") : QStringLiteral("Cold (~OS)"), cw->coldMs,
                            QStringLiteral("ms"), c.coldWarmScaleMs(), kOrange)
                   << meter(QStringLiteral("Warm"), cw->warmMs, QStringLiteral("ms"), c.coldWarmScaleMs(), kGreenBar)
                   << meter(QStringLiteral("RAM"), cw->ramMB, QStringLiteral("MB"), c.ramScaleMB(), kPurple);
        row.residentNote = !cw->forcedCold;
    } else {
        row.meters << meter(QStringLiteral("Latency"),
                            hasSingle ? std::optional<double>(single->milliseconds) : std::nullopt,
                            QStringLiteral("ms"), c.latencyScaleMs(), kBlue)
                   << meter(QStringLiteral("RAM"), hasSingle ? single->ramMB : std::nullopt, QStringLiteral("MB"),
                            c.ramScaleMB(), kPurple);
    }
    const std::optional<QString> text = hasColdWarm && cw->text ? cw->text : hasSingle ? single->text : std::nullopt;
    if (text && !text->isEmpty()) {
        row.line = Line::Text;
        row.text = *text;
    } else if ((hasColdWarm && !cw->ok) || (hasSingle && !single->ok)) {
        row.line = Line::Failure;
        row.text = kFailure;
    }
    return row;
}
