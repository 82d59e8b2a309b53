#include "Lectorine/interface/views/ScreenReaderBarPanel.h"

#include "Lectorine/engine/ReaderPanelPlacement.h"
#include "Lectorine/engine/ReaderSpeed.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ScreenReaderCenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

ScreenReaderBarPanel::ScreenReaderBarPanel(ScreenReaderCenter &center, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_center(center)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("ScreenReaderBar"));
    setWindowTitle(QStringLiteral("Read aloud"));
    setFixedSize(kWidth, kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 10, 4);
    m_line = new QLabel(this);
    m_line->setTextFormat(Qt::PlainText);
    m_line->setObjectName(QStringLiteral("ScreenReaderBarLine"));
    m_pause = new QPushButton(QStringLiteral("Pause"), this);
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    m_speed = new QToolButton(this);
    m_speed->setToolTip(QStringLiteral("Speed: click for faster, Shift+click for slower"));
    m_voice = new QToolButton(this);
    m_voice->setToolTip(QStringLiteral("Voice"));
    for (QWidget *w : {static_cast<QWidget *>(m_pause), static_cast<QWidget *>(m_stop), static_cast<QWidget *>(m_speed),
                       static_cast<QWidget *>(m_voice)})
        w->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_line, 1);
    row->addWidget(m_speed);
    row->addWidget(m_voice);
    row->addWidget(m_pause);
    row->addWidget(m_stop);

    connect(m_pause, &QPushButton::clicked, this, [this] { m_center.narrator().togglePause(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { m_center.close(); });
    connect(m_speed, &QToolButton::clicked, this, &ScreenReaderBarPanel::speedClicked);
    connect(m_voice, &QToolButton::clicked, this, &ScreenReaderBarPanel::showVoices);
    connect(&m_center, &ScreenReaderCenter::barStateChanged, this, &ScreenReaderBarPanel::refresh);
    ScreenNarrator &n = m_center.narrator();
    connect(&n, &ScreenNarrator::currentWordIndexChanged, this, &ScreenReaderBarPanel::refresh);
    connect(&n, &ScreenNarrator::isPausedChanged, this, &ScreenReaderBarPanel::refresh);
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
    QString text = m_center.notice();
    if (text.isEmpty())
        text = m_center.status();
    if (text.isEmpty() && m_center.isCapturing())
        text = QStringLiteral("Reading the selection…");
    if (text.isEmpty() && n.isReading()) {
        const int word = n.currentWordIndex();
        const QList<WordRange> words = n.wordRanges();
        text = word >= 0 && word < words.size() ? n.text().mid(words[word].location, words[word].length)
                                                : QStringLiteral("Reading…");
    }
    m_line->setText(text);
    m_line->setCursor(m_center.noticeOpensSettings() && !m_center.notice().isEmpty() ? Qt::PointingHandCursor
                                                                                     : Qt::ArrowCursor);
    m_pause->setText(n.isPaused() ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    m_pause->setEnabled(n.isReading());
    m_speed->setText(readerspeed::label(m_center.settings().speed()));
    const std::optional<ReaderVoice> voice = n.voice();
    m_voice->setText(voice ? voice->title() : QStringLiteral("Voice"));
    if (m_center.barVisible() && !isVisible()) {
        place();
        show();
    } else if (!m_center.barVisible() && isVisible()) {
        hide();
    }
}

void ScreenReaderBarPanel::place()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The placement works upwards from the bottom: flip in and out.
    const double height = screen->geometry().height();
    const QRectF flippedArea(area.x(), height - (area.y() + area.height()), area.width(), area.height());
    const QRectF r = readerplacement::panelRect(m_center.settings().barAtTop(), {}, kWidth, kHeight, flippedArea, kGap);
    move(int(r.x()), int(height - (r.y() + r.height())));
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
    if (m_line->geometry().contains(event->position().toPoint()))
        m_center.noticeClicked();
    QWidget::mousePressEvent(event);
}

#include "moc_ScreenReaderBarPanel.cpp"
