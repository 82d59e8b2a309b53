#include "Lectorine/interface/views/ScreenReaderBarPanel.h"

#include "foundation/OutsideText.h"

#include "Lectorine/engine/ReaderPanelPlacement.h"
#include "Lectorine/engine/ReaderSpeed.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "Lectorine/interface/views/ReaderPlayControl.h"
#include "foundation/FileLog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QScreen>
#include <QToolButton>

namespace {

const QString kButtonLook = QStringLiteral(
    "QToolButton { color: rgba(255, 255, 255, 230); background: rgba(255, 255, 255, 26); border: none; "
    "border-radius: 11px; padding: 3px 9px; font-weight: 600; }"
    "QToolButton:hover { background: rgba(255, 255, 255, 46); }"
    "QToolButton:disabled { color: rgba(255, 255, 255, 110); }");

// The voice button's chevron: a small "v" after the name, white at 0.55,
// drawn for screens up to twice as dense.
QIcon chevronIcon()
{
    constexpr int kSide = 8;
    constexpr qreal kScale = 2;
    QPixmap pixmap(QSize(kSide, kSide) * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(255, 255, 255, 140), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(1, 2.5), QPointF(4, 5.5), QPointF(7, 2.5)}));
    p.end();
    return QIcon(pixmap);
}

} // namespace

QString ScreenReaderBarPanel::voiceName(const QString &title)
{
    const qsizetype cut = title.indexOf(QStringLiteral(" · "));
    return cut < 0 ? title : title.left(cut);
}

ScreenReaderBarPanel::ScreenReaderBarPanel(ScreenReaderCenter &center, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_center(center)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Only the pill is drawn: the window is shaped to it, with or without a
    // compositing manager, so its corners show what lies below.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("ScreenReaderBar"));
    setWindowTitle(QStringLiteral("Read aloud"));
    setFixedSize(kWidth, kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 7, 6);
    row->setSpacing(8);
    m_play = new ReaderPlayControl(this);
    m_line = new QLabel(this);
    m_line->setTextFormat(Qt::PlainText);
    m_line->setObjectName(QStringLiteral("ScreenReaderBarLine"));
    m_line->setWordWrap(true);
    m_line->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 217); font-weight: 500;"));
    m_voice = new QToolButton(this);
    m_voice->setObjectName(QStringLiteral("ScreenReaderBarVoice"));
    m_voice->setToolTip(QStringLiteral("Voice"));
    // The name, then the chevron that says a list opens.
    m_voice->setIcon(chevronIcon());
    m_voice->setIconSize(QSize(8, 8));
    m_voice->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_voice->setLayoutDirection(Qt::RightToLeft);
    m_speed = new QToolButton(this);
    m_speed->setToolTip(QStringLiteral("Speed: click for faster, Shift+click for slower"));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("×"));
    m_close->setToolTip(QStringLiteral("Stop"));
    m_close->setAccessibleName(QStringLiteral("Stop"));
    for (QToolButton *b : {m_voice, m_speed, m_close}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(kButtonLook);
    }
    row->addWidget(m_play);
    row->addWidget(m_line, 1);
    // The voice button as wide as its name and chevron, then the flexible
    // space before the speed: the play control stays at the left end.
    row->addWidget(m_voice);
    m_gap = new QWidget(this);
    m_gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(m_gap, 1);
    row->addWidget(m_speed);
    row->addWidget(m_close);

    connect(m_play, &ReaderPlayControl::clicked, this, [this] { m_center.narrator().togglePause(); });
    connect(m_close, &QToolButton::clicked, this, [this] { m_center.close(); });
    connect(m_speed, &QToolButton::clicked, this, &ScreenReaderBarPanel::speedClicked);
    connect(m_voice, &QToolButton::clicked, this, &ScreenReaderBarPanel::showVoices);
    connect(&m_center, &ScreenReaderCenter::barStateChanged, this, &ScreenReaderBarPanel::refresh);
    ScreenNarrator &n = m_center.narrator();
    connect(&n, &ScreenNarrator::currentWordIndexChanged, this, &ScreenReaderBarPanel::refresh);
    connect(&n, &ScreenNarrator::isPausedChanged, this, &ScreenReaderBarPanel::refresh);
    connect(&n, &ScreenNarrator::audioStartedChanged, this, &ScreenReaderBarPanel::refresh);
    connect(&n, &ScreenNarrator::voiceChanged, this, &ScreenReaderBarPanel::refresh);
    connect(&m_center.settings(), &ScreenReaderSettings::speedChanged, this, &ScreenReaderBarPanel::refresh);
    refresh();
}

QString ScreenReaderBarPanel::line() const
{
    return m_line->text();
}

void ScreenReaderBarPanel::refresh()
{
    const ScreenNarrator &n = m_center.narrator();
    QString message = m_center.notice();
    if (message.isEmpty())
        message = m_center.status();
    if (message.isEmpty() && m_center.isCapturing())
        message = QStringLiteral("Reading the selection…");
    m_line->setText(message);
    m_line->setToolTip(outsidetext::toolTip(message));
    const bool opens = m_center.noticeOpensSettings() && !m_center.notice().isEmpty();
    m_line->setCursor(opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QFont underlined = m_line->font();
    underlined.setUnderline(opens);
    m_line->setFont(underlined);
    const bool showsMessage = !message.isEmpty();
    m_line->setVisible(showsMessage);
    m_voice->setVisible(!showsMessage);
    m_gap->setVisible(!showsMessage);
    m_speed->setVisible(!showsMessage);
    m_play->show(n.progress(), n.isReading(), n.isPaused(),
                 (n.isReading() && !n.audioStarted()) || m_center.isCapturing() || !m_center.status().isEmpty());
    m_speed->setText(readerspeed::label(m_center.settings().speed()));
    // The local voice has no choice of voices.
    const bool local = n.route() == ScreenNarrator::Route::Local && n.isReading();
    const std::optional<ReaderVoice> voice = n.voice();
    m_voice->setText(local ? QStringLiteral("Local voice") : voice ? voiceName(voice->title()) : QString());
    m_voice->setToolTip(
        outsidetext::toolTip(voice && !local ? QStringLiteral("Voice: ") + voice->title() : QStringLiteral("Voice")));
    m_voice->setEnabled(!local);
    // A message gets the wider pill, so that it shows whole.
    const bool expand = showsMessage;
    if (expand != m_expanded) {
        m_expanded = expand;
        const QPoint centre = geometry().center();
        setFixedWidth(expand ? kExpandedWidth : kWidth);
        if (isVisible())
            move(centre.x() - width() / 2, y());
    }
    if (m_center.barVisible() && !isVisible()) {
        place();
        show();
    } else if (!m_center.barVisible() && isVisible()) {
        hide();
    }
    update();
}

QRect ScreenReaderBarPanel::placeIn(const QRect &area, const QList<QRect> &avoid, bool atTop, int width)
{
    // The placement works upwards from the bottom: flip in and out.
    const auto flip = [&area](const QRect &r) {
        return QRectF(r.x(), area.bottom() + 1 - (r.bottom() + 1) + area.top(), r.width(), r.height());
    };
    QList<QRectF> obstacles;
    for (const QRect &r : avoid)
        obstacles.append(flip(r));
    const QRectF r = readerplacement::panelRect(atTop, obstacles, width, kHeight, QRectF(flip(area)),
                                                atTop ? kGapTop : kGapBottom);
    return QRect(int(r.x()), area.bottom() + 1 + area.top() - int(r.y() + r.height()), width, kHeight);
}

void ScreenReaderBarPanel::place()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The program's other floating windows it must not cover.
    // A surface over most of the screen (a glow around it) and the word's
    // own mark are not in the way; the floating bar, clicks passing through
    // its margins, is.
    QList<QRect> avoid;
    const QRect area = screen->availableGeometry();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowFlags flags = w->windowFlags();
        if (w == this || !w->isVisible() || (w->windowType() != Qt::Tool && !(flags & Qt::WindowStaysOnTopHint))
            || w->windowType() == Qt::Popup || w->windowTitle() == QLatin1String("Word highlight"))
            continue;
        const QRect frame = w->frameGeometry();
        if (frame.height() < area.height() / 2 && frame.width() < area.width() / 2)
            avoid.append(frame);
    }
    const QRect r = placeIn(area, avoid, m_center.settings().barAtTop(), width());
    move(r.topLeft());
    verboseLog(QStringLiteral("[ScreenReaderBarPanel] placed at %1,%2 clear of %3 windows")
                   .arg(r.x())
                   .arg(r.y())
                   .arg(avoid.size()));
}

void ScreenReaderBarPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, 26), 1));
    p.setBrush(Qt::black);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
}

void ScreenReaderBarPanel::speedClicked()
{
    const bool down = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    ScreenReaderSettings &s = m_center.settings();
    s.setSpeed(readerspeed::cycled(s.speed(), !down));
}

void ScreenReaderBarPanel::showVoices()
{
    QMenu menu(this);
    const std::optional<ReaderVoice> current = m_center.narrator().voice();
    for (const ReaderVoice &v : m_center.voiceChoices()) {
        QAction *a = menu.addAction(v.title());
        a->setCheckable(true);
        a->setChecked(current && *current == v);
        const QString name = v.name();
        connect(a, &QAction::triggered, this, [this, name] { m_center.setVoice(name); });
    }
    menu.exec(m_voice->mapToGlobal(QPoint(0, m_voice->height())));
}

void ScreenReaderBarPanel::mousePressEvent(QMouseEvent *event)
{
    if (m_line->isVisible() && m_line->geometry().contains(event->position().toPoint()))
        m_center.noticeClicked();
    QWidget::mousePressEvent(event);
}

#include "moc_ScreenReaderBarPanel.cpp"
