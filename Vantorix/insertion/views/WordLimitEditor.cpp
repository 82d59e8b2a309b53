#include "insertion/views/WordLimitEditor.h"

#include "foundation/OutsideText.h"

#include "insertion/WordLimitEditorModel.h"
#include "insertion/views/WordLimitEditorAccessible.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace {
const QString kLeftChevron = QStringLiteral("\u2039");
const QString kRightChevron = QStringLiteral("\u203A");
} // namespace

WordLimitEditor::WordLimitEditor(WordLimitEditorModel &model, double size, QWidget *parent)
    : QWidget(parent), m_model(model), m_size(size)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    WordLimitEditorAccessible::installFactory();
    setAccessibleName(QStringLiteral("Word limit"));
    connect(&m_model, &WordLimitEditorModel::changed, this, &WordLimitEditor::modelChanged);
    modelChanged();
}

QFont WordLimitEditor::font(QFont::Weight weight) const
{
    QFont f = QWidget::font();
    f.setPointSizeF(m_size);
    f.setWeight(weight);
    return f;
}

wordlimitlayout::Parts WordLimitEditor::parts() const
{
    const QFontMetricsF medium(font(QFont::Medium));
    const QFontMetricsF semibold(font(QFont::DemiBold));
    QFont chevron = font(QFont::DemiBold);
    chevron.setPointSizeF(std::max(1.0, m_size - 4));
    const QString trailing = m_model.trailingText();
    return wordlimitlayout::layout(m_size, medium.horizontalAdvance(m_model.modeText()),
                                   semibold.horizontalAdvance(m_model.valueText()),
                                   QFontMetricsF(chevron).horizontalAdvance(kRightChevron),
                                   trailing.isEmpty() ? 0 : medium.horizontalAdvance(trailing));
}

QSize WordLimitEditor::sizeHint() const
{
    const QSizeF s = parts().size;
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void WordLimitEditor::modelChanged()
{
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent valueChanged(this, m_model.stepIndex());
        QAccessible::updateAccessibility(&valueChanged);
    }
    updateGeometry();
    update();
}

void WordLimitEditor::paintEvent(QPaintEvent *)
{
    const wordlimitlayout::Parts p = parts();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::WindowText);
    QColor secondary = primary;
    secondary.setAlphaF(0.6);

    // The mode word, with its dotted underline 2 points below the text.
    const QFont medium = font(QFont::Medium);
    painter.setFont(medium);
    painter.setPen(secondary);
    painter.drawText(p.mode, Qt::AlignVCenter | Qt::AlignLeft, m_model.modeText());
    const QFontMetricsF fm(medium);
    const double underline = p.mode.center().y() + fm.height() / 2 + 2;
    QPen dotted(secondary, 1);
    dotted.setDashPattern({1, 2});
    painter.setPen(dotted);
    painter.drawLine(QPointF(p.mode.left(), underline), QPointF(p.mode.right(), underline));

    // The value control.
    QPainterPath capsule;
    capsule.addRoundedRect(p.value, 6, 6);
    QColor fill = primary;
    fill.setAlphaF(0.13);
    painter.fillPath(capsule, m_model.isDragging() ? QColor::fromRgbF(0.14f, 0.45f, 0.95f) : fill);
    QFont chevron = font(QFont::DemiBold);
    chevron.setPointSizeF(std::max(1.0, m_size - 4));
    painter.setFont(chevron);
    painter.setPen(m_model.isDragging() ? QColor(Qt::white) : secondary);
    painter.drawText(p.leftChevron, Qt::AlignCenter, kLeftChevron);
    painter.drawText(p.rightChevron, Qt::AlignCenter, kRightChevron);
    QFont value = font(QFont::DemiBold);
    value.setStyleHint(QFont::Monospace, QFont::PreferDefault);
    painter.setFont(value);
    painter.setPen(m_model.isDragging() ? QColor(Qt::white) : primary);
    painter.drawText(p.valueText, Qt::AlignCenter, m_model.valueText());

    if (!p.trailing.isEmpty()) {
        painter.setFont(medium);
        painter.setPen(primary);
        painter.drawText(p.trailing, Qt::AlignVCenter | Qt::AlignLeft, m_model.trailingText());
    }
}

void WordLimitEditor::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const wordlimitlayout::Parts p = parts();
    if (p.mode.contains(event->position())) {
        m_model.toggleMode();
    } else if (p.value.contains(event->position())) {
        m_dragStartX = event->globalPosition().x();
        m_model.beginDrag();
    }
    event->accept();
}

void WordLimitEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragStartX) {
        m_model.dragTo(event->globalPosition().x() - *m_dragStartX);
    } else {
        const wordlimitlayout::Parts p = parts();
        setCursor(p.value.contains(event->position())      ? Qt::SizeHorCursor
                      : p.mode.contains(event->position()) ? Qt::PointingHandCursor
                                                           : Qt::ArrowCursor);
    }
    event->accept();
}

void WordLimitEditor::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragStartX) {
        m_dragStartX.reset();
        m_model.endDrag();
    }
    event->accept();
}

void WordLimitEditor::wheelEvent(QWheelEvent *event)
{
    if (!isEnabled() || !parts().value.contains(event->position())) {
        event->ignore();
        return;
    }
    const bool precise = !event->pixelDelta().isNull();
    const QPointF d = precise ? QPointF(event->pixelDelta()) : QPointF(event->angleDelta());
    const double delta = std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
    m_model.scroll(delta, precise, event->phase() == Qt::ScrollEnd);
    event->accept();
}

void WordLimitEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        setAttribute(Qt::WA_TransparentForMouseEvents, !isEnabled());
        if (!isEnabled())
            unsetCursor();
    }
    QWidget::changeEvent(event);
}

bool WordLimitEditor::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const wordlimitlayout::Parts p = parts();
        if (p.mode.contains(help->pos()))
            QToolTip::showText(help->globalPos(), outsidetext::toolTip(m_model.modeToolTip()), this);
        else if (p.value.contains(help->pos()))
            QToolTip::showText(help->globalPos(), QStringLiteral("Drag sideways or scroll to change"), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

#include "moc_WordLimitEditor.cpp"
