#include "hotkeys/views/HotkeyRecorderView.h"

#include "hotkeys/HotkeyRecorder.h"
#include "hotkeys/views/KeyEventCodes.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

HotkeyRecorderView::HotkeyRecorderView(HotkeyRecorder &recorder, QWidget *parent)
    : QWidget(parent), m_recorder(recorder)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(&recorder, &HotkeyRecorder::changed, this, [this] { sync(); });
    sync();
}

HotkeyRecorderView::~HotkeyRecorderView()
{
    if (m_monitorInstalled)
        qApp->removeEventFilter(this);
}

QString HotkeyRecorderView::text() const
{
    return m_recorder.label();
}

QFont HotkeyRecorderView::labelFont() const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    return font;
}

QSize HotkeyRecorderView::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return QSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 12);
}

void HotkeyRecorderView::sync()
{
    // The key monitor exists exactly while recording.
    if (m_recorder.isRecording() && !m_monitorInstalled) {
        qApp->installEventFilter(this);
        m_monitorInstalled = true;
    } else if (!m_recorder.isRecording() && m_monitorInstalled) {
        qApp->removeEventFilter(this);
        m_monitorInstalled = false;
    }
    setAccessibleName(text());
    updateGeometry();
    update();
}

bool HotkeyRecorderView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (const auto keysym = keyevents::keysymForQtKey(key->key()); keysym && !keyevents::isModifierKey(key->key()))
        m_recorder.handleRecordedKey(*keysym, keyevents::eventFlags(key->modifiers()));
    return true;
}

void HotkeyRecorderView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool recording = m_recorder.isRecording();
    const QColor blue(0, 122, 255);
    QColor fill = recording ? blue : palette().color(QPalette::Base);
    if (recording)
        fill.setAlphaF(0.10f);
    QColor outline = recording ? blue : palette().color(QPalette::PlaceholderText);
    if (!recording)
        outline.setAlphaF(0.30f);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(path, fill);
    p.setPen(QPen(outline, 1));
    p.drawPath(path);
    p.setFont(labelFont());
    // The prompt while recording in a deeper blue than the outline: #007AFF on its
    // own tint reads at 3.5:1, this at 6:1.
    p.setPen(recording ? QColor(0, 84, 200) : palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, text());
}

// The press is the button's own: passed on, it would reach a window's drag
// handle and start moving the window.
void HotkeyRecorderView::mousePressEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void HotkeyRecorderView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_recorder.toggleRecording();
}

#include "moc_HotkeyRecorderView.cpp"
