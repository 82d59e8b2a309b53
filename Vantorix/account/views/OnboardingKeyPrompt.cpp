#include "account/views/OnboardingKeyPrompt.h"

#include "account/KeyPromptMotion.h"
#include "account/views/GlassStyle.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {
QFont keyFont(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(28);
    f.setWeight(QFont::DemiBold);
    return f;
}

// The space kept left of the first key and right of the last: 20 points, or
// more where a wide key's ring reaches further.
double sideMargin(double keyWidth)
{
    return std::max(20.0, std::ceil(keyprompt::reachBeyond(keyWidth)) + 1);
}
} // namespace

OnboardingKeyPrompt::OnboardingKeyPrompt(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    syncTimer();
}

void OnboardingKeyPrompt::setKeys(const QStringList &keys)
{
    m_keys = keys;
    updateGeometry();
    update();
}

void OnboardingKeyPrompt::setHeld(bool held)
{
    m_held = held;
    syncTimer();
    update();
}

void OnboardingKeyPrompt::setReduceMotion(bool reduce)
{
    m_reduce = reduce;
    syncTimer();
    update();
}

void OnboardingKeyPrompt::setFixedPhase(std::optional<double> phase)
{
    m_phase = phase;
    syncTimer();
    update();
}

void OnboardingKeyPrompt::syncTimer()
{
    // Paused while held or with reduced motion: the keys are still.
    const bool run = !m_held && !m_reduce && !m_phase;
    if (run && !m_timer)
        m_timer = startTimer(16);
    else if (!run && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void OnboardingKeyPrompt::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timer)
        update();
}

QSize OnboardingKeyPrompt::sizeHint() const
{
    const QFontMetricsF fm(keyFont(font()));
    double w = 0;
    for (int i = 0; i < m_keys.size(); ++i)
        w += keyprompt::keyWidth(fm.horizontalAdvance(m_keys.at(i))) + (i ? 12 + 14 + 12 : 0);
    double margins = 40;
    if (!m_keys.isEmpty())
        margins = sideMargin(keyprompt::keyWidth(fm.horizontalAdvance(m_keys.first())))
            + sideMargin(keyprompt::keyWidth(fm.horizontalAdvance(m_keys.last())));
    return QSize(int(std::ceil(w + margins)), 92 + 7 + 12 + 40);
}

// The press is the control's own: passed on, it would reach a window's drag
// handle and start moving the window.
void OnboardingKeyPrompt::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton && isEnabled());
}

void OnboardingKeyPrompt::mouseReleaseEvent(QMouseEvent *event)
{
    if (rect().contains(event->position().toPoint()) && isEnabled())
        Q_EMIT clicked();
}

void OnboardingKeyPrompt::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double phase = m_phase ? *m_phase : keyprompt::phaseAt(QDateTime::currentDateTimeUtc());
    const keyprompt::Frame frame = keyprompt::frameAt(phase, m_held, m_reduce);
    const keyprompt::KeyLook look = keyprompt::lookFor(frame.press, frame.ripple);
    const QFont font = keyFont(this->font());
    const QFontMetricsF fm(font);
    double x = m_keys.isEmpty() ? 20 : sideMargin(keyprompt::keyWidth(fm.horizontalAdvance(m_keys.first())));
    const double top = 6 + 20;
    for (int i = 0; i < m_keys.size(); ++i) {
        if (i > 0) {
            QFont plus = this->font();
            plus.setPixelSize(22);
            plus.setWeight(QFont::Medium);
            p.setFont(plus);
            p.setPen(glass::white(0.6));
            p.drawText(QRectF(x + 12, top, 14, 92), Qt::AlignCenter, QStringLiteral("+"));
            x += 12 + 14 + 12;
        }
        const double w = keyprompt::keyWidth(fm.horizontalAdvance(m_keys.at(i)));
        const QRectF face(x, top + look.faceOffset, w, 92);
        // Shadow, glow, base ledge, face, ring.
        p.fillPath(glass::rounded(face.translated(0, look.shadowOffset).adjusted(2, 2, -2, -2), 18),
                   QColor::fromRgbF(0, 0, 0, float(look.shadowOpacity)));
        if (frame.glowing) {
            for (int g = 3; g >= 1; --g)
                p.fillPath(glass::rounded(face.adjusted(-g * 5, -g * 5, g * 5, g * 5), 18 + g * 5),
                           glass::white(0.6 / 3.0 / g));
        }
        p.fillPath(glass::rounded(face.translated(0, look.baseOffset), 18), glass::white(0.42));
        p.fillPath(glass::rounded(face, 18), glass::white(0.92));
        p.setPen(QPen(glass::white(1), 1));
        p.drawPath(glass::rounded(face.adjusted(0.5, 0.5, -0.5, -0.5), 18));
        if (frame.ripple) {
            const QPointF c = face.center();
            const double s = look.ringScale;
            const QRectF ring(c.x() - face.width() * s / 2, c.y() - face.height() * s / 2, face.width() * s,
                              face.height() * s);
            p.setPen(QPen(glass::white(look.ringOpacity), 2));
            p.setBrush(Qt::NoBrush);
            p.drawPath(glass::rounded(ring, 18 * s));
        }
        p.setFont(font);
        p.setPen(QColor::fromRgbF(0.12f, 0.27f, 0.62f));
        p.drawText(face, Qt::AlignCenter, m_keys.at(i));
        x += w;
    }
}

#include "moc_OnboardingKeyPrompt.cpp"
