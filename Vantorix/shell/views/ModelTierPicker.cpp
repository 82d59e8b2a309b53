#include "shell/views/ModelTierPicker.h"

#include "foundation/OutsideText.h"
#include "platform/UserDefaults.h"

#include "shell/PopoverRules.h"

#include "transcription/views/TranscriptionModelPicker.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {
const QColor kAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
constexpr double kTrackTop = 0, kTrackHeight = 34, kLabelTop = 43, kLabelHeight = 22;

QFont tierLabelFont(const QFont &base, bool selected)
{
    QFont f = base;
    f.setPointSizeF(8.5);
    f.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    return f;
}
} // namespace

ModelTierPicker::ModelTierPicker(UserDefaults &defaults, QWidget *parent) : QWidget(parent), m_defaults(defaults)
{
    for (const popoverrules::Tier &tier : popoverrules::tiers()) {
        m_stops.append({tier.label, tier.code});
        m_names.append(tier.name);
    }
    setToolTip(outsidetext::toolTip(m_names.at(selectedIndex())));
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(65);
    setAccessibleName(QStringLiteral("Transcription model"));
}

void ModelTierPicker::setSelection(const QString &code)
{
    if (m_selection == code)
        return;
    m_selection = code;
    setToolTip(outsidetext::toolTip(m_names.at(selectedIndex())));
    setAccessibleDescription(m_names.at(selectedIndex()));
    update();
}

QStringList ModelTierPicker::codes() const
{
    QStringList out;
    for (const auto &stop : m_stops)
        out << stop.second;
    return out;
}

int ModelTierPicker::selectedIndex() const
{
    return popoverrules::tierIndex(codes(), m_selection);
}

double ModelTierPicker::stopPosition(int index) const
{
    return count() > 1 ? double(index) / (count() - 1) : 0.0;
}

double ModelTierPicker::position() const
{
    return m_dragPosition.value_or(stopPosition(selectedIndex()));
}

double ModelTierPicker::trackWidth() const
{
    return std::max(1.0, width() - 34.0);
}

void ModelTierPicker::select(int index)
{
    index = std::clamp(index, 0, count() - 1);
    m_dragPosition.reset();
    setSelection(m_stops.at(index).second);
    // Recorded again even when it was already the selection.
    TranscriptionModelPickerModel::selectModel(m_defaults, m_selection);
    Q_EMIT tierSelected(m_selection);
    update();
}

QString ModelTierPicker::toolTipAt(const QPointF &at) const
{
    for (int i = 0; i < count(); ++i)
        if (labelRect(i).contains(at))
            return m_names.at(i);
    return m_names.at(selectedIndex());
}

bool ModelTierPicker::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(e);
        QToolTip::showText(help->globalPos(), outsidetext::toolTip(toolTipAt(help->pos())), this);
        return true;
    }
    return QWidget::event(e);
}

QRectF ModelTierPicker::labelRect(int index) const
{
    const QString label = m_stops.at(index).first;
    // Wide enough for the label in semibold, as the selected one is drawn.
    const double w = QFontMetricsF(tierLabelFont(font(), true)).horizontalAdvance(label) + 8;
    // The first and the last against the edges, the others under their stops.
    const double centre = stopPosition(index) * trackWidth() + 17;
    const double x = index == 0 ? 0 : index == count() - 1 ? width() - w : centre - w / 2;
    return {x, kLabelTop, w, kLabelHeight};
}

void ModelTierPicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double tw = trackWidth();
    const double pos = position();
    const double knobX = tw * pos + 17;
    const QRectF track(0, kTrackTop + (kTrackHeight - 27) / 2, width(), 27);
    QPainterPath capsule;
    capsule.addRoundedRect(track, 13.5, 13.5);
    p.fillPath(capsule, QColor(128, 128, 128, 100));
    p.save();
    p.setClipPath(capsule);
    p.fillRect(QRectF(0, track.top(), knobX, track.height()), kAccent);
    p.restore();
    for (int i = 0; i < count(); ++i) {
        const double s = stopPosition(i);
        const double cx = s * tw + 17;
        const QColor c = pos > s ? QColor(255, 255, 255, 140) : QColor(128, 128, 128, 153);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(cx, track.center().y()), 3, 3);
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0, 0, 0, 40), 1));
    p.drawEllipse(QPointF(knobX, kTrackTop + kTrackHeight / 2), 17, 17);
    if (hasFocus() && m_keyboardAdjusting) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kAccent, 2));
        p.drawRoundedRect(QRectF(-4, kTrackTop - 4, width() + 8, kTrackHeight + 8).adjusted(1, 1, -1, -1), 20, 20);
    }
    for (int i = 0; i < count(); ++i) {
        p.setFont(tierLabelFont(font(), i == selectedIndex()));
        p.setPen(i == selectedIndex() ? kAccent : palette().color(QPalette::PlaceholderText));
        p.drawText(labelRect(i), Qt::AlignCenter, m_stops.at(i).first);
    }
}

void ModelTierPicker::mousePressEvent(QMouseEvent *e)
{
    const QPointF at = e->position();
    for (int i = 0; i < count(); ++i)
        if (labelRect(i).contains(at)) {
            select(i);
            m_pressOnTrack = false;
            return;
        }
    m_pressOnTrack = at.y() <= kTrackTop + kTrackHeight;
    if (m_pressOnTrack)
        mouseMoveEvent(e);
}

void ModelTierPicker::mouseMoveEvent(QMouseEvent *e)
{
    if (!m_pressOnTrack)
        return;
    m_keyboardAdjusting = false;
    m_dragPosition = popoverrules::tierDragPosition(e->position().x(), trackWidth(), count());
    update();
}

void ModelTierPicker::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_pressOnTrack)
        return;
    m_pressOnTrack = false;
    select(popoverrules::tierReleaseIndex(position(), count()));
}

void ModelTierPicker::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        m_keyboardAdjusting = true;
        select(selectedIndex() + 1);
        return;
    case Qt::Key_Left:
    case Qt::Key_Down:
        m_keyboardAdjusting = true;
        select(selectedIndex() - 1);
        return;
    case Qt::Key_Escape:
        m_dragPosition.reset();
        update();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

#include "moc_ModelTierPicker.cpp"
