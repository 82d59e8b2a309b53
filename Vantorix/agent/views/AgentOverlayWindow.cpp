#include "agent/views/AgentOverlayWindow.h"

#include "agent/core/AgentModeController.h"
#include "agent/views/AgentOverlayStyle.h"
#include "agent/views/CornerPlace.h"
#include "agent/views/ShimmerEffect.h"

#include "home/core/AccentColors.h"

#include "platform/desktop/WindowSurfaces.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Phase = AgentModeController::Phase;

// The glyph's pulse: from full to faint and back once a second.
constexpr int kPulseMs = 1000;
constexpr double kPulseFaintest = 0.35;

// The phase badge: a tinted circle with the phase's glyph, drawn here; the
// glyph pulses while the phase does and the badge is shown.
class PhaseBadge : public QWidget {
public:
    explicit PhaseBadge(QWidget *parent) : QWidget(parent), m_pulse(new QVariantAnimation(this))
    {
        setFixedSize(30, 30);
        m_pulse->setStartValue(0.0);
        m_pulse->setKeyValueAt(0.5, 1.0);
        m_pulse->setEndValue(0.0);
        m_pulse->setDuration(kPulseMs);
        m_pulse->setEasingCurve(QEasingCurve::InOutSine);
        m_pulse->setLoopCount(-1);
        connect(m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
    }
    void setPhase(Phase phase)
    {
        m_phase = phase;
        follow();
        update();
    }
    bool isPulsing() const { return m_pulse->state() == QAbstractAnimation::Running; }

protected:
    void showEvent(QShowEvent *event) override
    {
        follow();
        QWidget::showEvent(event);
    }
    void hideEvent(QHideEvent *event) override
    {
        follow();
        QWidget::hideEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor color = agentoverlaystyle::phaseColor(m_phase);
        QColor wash = color;
        wash.setAlphaF(0.18f);
        p.setPen(Qt::NoPen);
        p.setBrush(wash);
        p.drawEllipse(rect());
        if (isPulsing())
            p.setOpacity(1.0 - (1.0 - kPulseFaintest) * m_pulse->currentValue().toDouble());
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF c = rect().center() + QPointF(0.5, 0.5);
        switch (m_phase) {
        case Phase::Listening:
            for (int i = -2; i <= 2; ++i) {
                const double h = i == 0 ? 12 : std::abs(i) == 1 ? 8 : 4;
                p.drawLine(QPointF(c.x() + i * 3.5, c.y() - h / 2), QPointF(c.x() + i * 3.5, c.y() + h / 2));
            }
            break;
        case Phase::Thinking: {
            QPainterPath star;
            star.moveTo(c.x(), c.y() - 7);
            star.quadTo(c, QPointF(c.x() + 7, c.y()));
            star.quadTo(c, QPointF(c.x(), c.y() + 7));
            star.quadTo(c, QPointF(c.x() - 7, c.y()));
            star.quadTo(c, QPointF(c.x(), c.y() - 7));
            p.setBrush(color);
            p.drawPath(star);
            break;
        }
        case Phase::Speaking: {
            QPolygonF speaker{{c.x() - 7, c.y() - 3}, {c.x() - 4, c.y() - 3}, {c.x(), c.y() - 7},
                              {c.x(), c.y() + 7},     {c.x() - 4, c.y() + 3}, {c.x() - 7, c.y() + 3}};
            p.setBrush(color);
            p.drawPolygon(speaker);
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(c.x() - 2, c.y() - 4, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(c.x() - 3, c.y() - 7, 10, 14), -60 * 16, 120 * 16);
            break;
        }
        case Phase::Error: {
            QPolygonF triangle{{c.x(), c.y() - 7}, {c.x() + 7, c.y() + 6}, {c.x() - 7, c.y() + 6}};
            p.setBrush(color);
            p.drawPolygon(triangle);
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(QPointF(c.x(), c.y() - 2), QPointF(c.x(), c.y() + 2));
            p.drawPoint(QPointF(c.x(), c.y() + 4.5));
            break;
        }
        }
    }

private:
    void follow()
    {
        const bool run = isVisible() && agentoverlaystyle::phasePulses(m_phase);
        if (run && !isPulsing())
            m_pulse->start();
        else if (!run && isPulsing())
            m_pulse->stop();
    }

    Phase m_phase = Phase::Listening;
    QVariantAnimation *m_pulse;
};

QLabel *bubble(const QColor &fill, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // text from the service is never rich text
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setMargin(10);
    label->setStyleSheet(
        QStringLiteral("QLabel { background: rgba(%1,%2,%3,%4); border-radius: 12px; font-size: 13px; }")
            .arg(fill.red())
            .arg(fill.green())
            .arg(fill.blue())
            .arg(fill.alpha()));
    return label;
}

QString statusMark(AgentToolCall::Status status)
{
    switch (status) {
    case AgentToolCall::Status::Pending:
        return QString::fromUtf8("•");
    case AgentToolCall::Status::Executing:
        return QString::fromUtf8("◌");
    case AgentToolCall::Status::Completed:
        return QString::fromUtf8("✓");
    case AgentToolCall::Status::Failed:
        return QStringLiteral("!");
    case AgentToolCall::Status::Unfinished:
        return QString::fromUtf8("–");
    }
    return {};
}

} // namespace

AgentOverlayWindow::AgentOverlayWindow(AgentModeController &controller, WindowSurfaces *surfaces, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_controller(controller), m_surfaces(surfaces)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedWidth(kWidth);
    setMinimumHeight(kMinHeight);
    setWindowTitle(QStringLiteral("Agent"));
    // In its corner before its native window is made (the first polish,
    // below): the window is never configured at the top left.
    cornerplace::keep(*this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *badge = new PhaseBadge(this);
    m_badge = badge;
    header->addWidget(badge);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    auto *title = new QLabel(QStringLiteral("Agent"), this);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: bold;"));
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    // A status can be a whole sentence ("Paused — press the dictation key
    // to talk, …"): it wraps within the card rather than running past it.
    m_status->setWordWrap(true);
    QFont statusFont = m_status->font();
    statusFont.setPixelSize(11);
    m_status->setFont(statusFont);
    applyStatusInk();
    titles->addWidget(title);
    titles->addWidget(m_status);
    header->addLayout(titles, 1);
    m_close = new QToolButton(this);
    m_close->setText(QString::fromUtf8("✕"));
    m_close->setToolTip(QStringLiteral("Close agent (Esc)"));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(22, 22);
    m_close->setFocusPolicy(Qt::NoFocus);
    connect(m_close, &QToolButton::clicked, this, [this] { m_controller.deactivate(); });
    header->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(header);

    m_question = bubble(QColor(128, 128, 128, 13), this);
    column->addWidget(m_question);

    m_tools = new QWidget(this);
    m_toolsLayout = new QVBoxLayout(m_tools);
    m_toolsLayout->setContentsMargins(0, 0, 0, 0);
    m_toolsLayout->setSpacing(6);
    column->addWidget(m_tools);

    QColor accentWash = accentBlue(Appearance::Light);
    accentWash.setAlphaF(0.10f);
    // A streamed answer grows at its end: the text view lays out only the
    // paragraphs that change, where a label would lay out the whole text.
    m_answer = new QPlainTextEdit(this);
    m_answer->setObjectName(QStringLiteral("agentAnswer"));
    m_answer->setReadOnly(true);
    m_answer->setUndoRedoEnabled(false);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_answer->setFocusPolicy(Qt::NoFocus);
    m_answer->setFrameShape(QFrame::NoFrame);
    m_answer->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_answer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_answer->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_answer->document()->setDocumentMargin(10);
    m_answer->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: rgba(%1,%2,%3,%4); border-radius: 12px; font-size: 13px; }")
            .arg(accentWash.red())
            .arg(accentWash.green())
            .arg(accentWash.blue())
            .arg(accentWash.alpha()));
    m_answer->setFixedWidth(kWidth - 32);
    m_answer->setFixedHeight(0);
    m_answer->hide();
    m_answer->viewport()->installEventFilter(this);
    column->addWidget(m_answer);

    m_thinking = new QLabel(QString::fromUtf8("Thinking…"), this);
    m_thinking->setTextFormat(Qt::PlainText);
    m_thinking->setStyleSheet(QStringLiteral("font-size: 12px; color: palette(mid); padding: 4px 0;"));
    m_thinkingShimmer = new ShimmerEffect(m_thinking);
    m_thinkingShimmer->setActive(true);
    column->addWidget(m_thinking);
    column->addStretch(1);

    auto *footer = new QHBoxLayout;
    footer->setSpacing(6);
    m_activity = new QLabel(this);
    m_activity->setTextFormat(Qt::PlainText);
    m_activity->setStyleSheet(QStringLiteral("font-size: 10px; color: palette(mid);"));
    footer->addWidget(m_activity, 1);
    m_speaker = new QLabel(this);
    m_speaker->setTextFormat(Qt::PlainText);
    m_speaker->setStyleSheet(QStringLiteral("font-size: 10px;"));
    footer->addWidget(m_speaker);
    column->addLayout(footer);

    m_answerFrame = new QTimer(this);
    m_answerFrame->setSingleShot(true);
    m_answerFrame->setInterval(kAnswerFrameMs);
    connect(m_answerFrame, &QTimer::timeout, this, &AgentOverlayWindow::applyAnswer);
    connect(&m_controller, &AgentModeController::stateChanged, this, &AgentOverlayWindow::refresh);
    connect(&m_controller, &AgentModeController::toolCallsChanged, this, &AgentOverlayWindow::rebuildTools);
    rebuildTools();
    refresh();
}

AgentOverlayWindow::~AgentOverlayWindow()
{
    if (m_filtering)
        qApp->removeEventFilter(this);
}

void AgentOverlayWindow::refresh()
{
    const Phase phase = m_controller.phase();
    static_cast<PhaseBadge *>(m_badge)->setPhase(phase);
    m_status->setText(m_controller.statusText());
    m_question->setText(m_controller.question());
    m_question->setVisible(!m_controller.question().isEmpty());
    // A streaming answer changes with every piece: its label (a wrapped
    // text laid out whole) follows at most once a frame; a cleared answer
    // goes at once.
    const QString answer = m_controller.answer();
    m_answer->setVisible(!answer.isEmpty());
    if (answer.isEmpty()) {
        m_answerFrame->stop();
        applyAnswer();
    } else if (!m_answerFrame->isActive() && answer != m_shownAnswer) {
        m_answerFrame->start();
    }
    m_thinking->setVisible(
        agentoverlaystyle::showsThinkingLine(phase, m_controller.answer(), int(m_controller.toolCalls().size())));
    const QString activity = m_controller.toolActivity();
    m_activity->setText(activity.isEmpty() ? QString() : QString::fromUtf8("⚙ ") + activity);
    const bool speaker = m_controller.speakResponses();
    m_speaker->setVisible(speaker);
    m_speaker->setText(QString::fromUtf8("♪"));
    m_speaker->setStyleSheet(phase == Phase::Speaking ? QStringLiteral("font-size: 10px; color: rgb(52,199,89);")
                                                      : QStringLiteral("font-size: 10px; color: palette(mid);"));
    fitToContent();
}

void AgentOverlayWindow::applyAnswer()
{
    const QString answer = m_controller.answer();
    if (answer == m_shownAnswer)
        return;
    const qsizetype shown = m_shownAnswer.size();
    const bool grew = answer.size() > shown && QStringView(answer).first(shown) == m_shownAnswer;
    if (grew) {
        // Only the new text goes in; the paragraphs before it keep their layout.
        QTextCursor end(m_answer->document());
        end.movePosition(QTextCursor::End);
        end.insertText(answer.mid(shown));
    } else {
        m_answer->setPlainText(answer);
        m_answerHeight = 0;
    }
    m_shownAnswer = answer;
    fitAnswerHeight();
}

void AgentOverlayWindow::fitAnswerHeight()
{
    // The view takes its text's height up to its limit; once there it only
    // scrolls, so a longer answer measures nothing more.
    if (m_answerHeight >= kAnswerMaxHeight)
        return;
    const QTextDocument *document = m_answer->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    int height = int(2 * document->documentMargin()) + 2;
    for (QTextBlock block = document->begin(); block.isValid() && height < kAnswerMaxHeight; block = block.next())
        height += int(std::ceil(layout->blockBoundingRect(block).height()));
    m_answerHeight = std::min(kAnswerMaxHeight, height);
    m_answer->setFixedHeight(m_answerHeight);
    fitToContent();
}

void AgentOverlayWindow::fitToContent()
{
    // A shown card grows at its corner: its native window is put there
    // before the resize, which carries the native window's position.
    if (isVisible())
        cornerplace::keep(*this);
    adjustSize();
}

void AgentOverlayWindow::rebuildTools()
{
    while (QLayoutItem *item = m_toolsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<AgentToolCall> calls = m_controller.toolCalls();
    QHash<QString, bool> kept;
    for (const AgentToolCall &call : calls) {
        const bool expanded = call.result && m_expanded.value(call.id);
        kept.insert(call.id, expanded);
        auto *row = new QWidget(m_tools);
        row->setObjectName(QStringLiteral("toolRow"));
        const QColor border = agentoverlaystyle::toolBorder(call.status);
        row->setStyleSheet(
            QStringLiteral("#toolRow { background: rgba(128,128,128,13); border-radius: 8px; border: 1px "
                           "solid rgba(%1,%2,%3,%4); }")
                .arg(border.red())
                .arg(border.green())
                .arg(border.blue())
                .arg(border.alpha()));
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        auto *headerButton = new QPushButton(row);
        headerButton->setFlat(true);
        headerButton->setFocusPolicy(Qt::NoFocus);
        QString detail = call.detail();
        const QString chevron = call.result ? (expanded ? QString::fromUtf8("  ▴") : QString::fromUtf8("  ▾"))
                                            : QString();
        const QFontMetrics metrics(headerButton->font());
        detail = metrics.elidedText(detail, Qt::ElideMiddle, 140);
        headerButton->setText(statusMark(call.status) + QStringLiteral("  ") + call.actionLabel()
                              + (detail.isEmpty() ? QString() : QStringLiteral("  ") + detail) + chevron);
        headerButton->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 10px; font-size: 12px;"));
        if (call.status == AgentToolCall::Status::Unfinished)
            headerButton->setToolTip(QStringLiteral("Ended without a result"));
        // The row's label shimmers while its tool works.
        const bool working = call.status == AgentToolCall::Status::Pending
            || call.status == AgentToolCall::Status::Executing;
        if (working)
            (new ShimmerEffect(headerButton))->setActive(true);
        const QString id = call.id;
        connect(headerButton, &QPushButton::clicked, this, [this, id] { toggleToolRow(id); });
        rowLayout->addWidget(headerButton);
        if (expanded) {
            auto *result = new QPlainTextEdit(*call.result, row);
            result->setReadOnly(true);
            const int lines = int(call.result->count(QLatin1Char('\n'))) + 1;
            result->setFixedHeight(std::min(kResultMaxHeight, lines * result->fontMetrics().lineSpacing() + 16));
            result->setStyleSheet(QStringLiteral("font-family: monospace; font-size: 11px;"));
            rowLayout->addWidget(result);
        }
        m_toolsLayout->addWidget(row);
    }
    m_expanded = kept;
    m_tools->setVisible(!calls.isEmpty());
    refresh();
}

bool AgentOverlayWindow::toggleToolRow(const QString &id)
{
    for (const AgentToolCall &call : m_controller.toolCalls()) {
        if (call.id != id)
            continue;
        if (!call.result)
            return false;
        m_expanded[id] = !m_expanded.value(id);
        rebuildTools();
        return true;
    }
    return false;
}

bool AgentOverlayWindow::showsQuestion() const
{
    return !m_question->isHidden();
}
bool AgentOverlayWindow::showsThinkingLine() const
{
    return !m_thinking->isHidden();
}
bool AgentOverlayWindow::showsAnswer() const
{
    return !m_answer->isHidden();
}
bool AgentOverlayWindow::isPulsing() const
{
    return static_cast<const PhaseBadge *>(m_badge)->isPulsing();
}
int AgentOverlayWindow::runningShimmers() const
{
    int running = 0;
    for (const ShimmerEffect *effect : findChildren<ShimmerEffect *>())
        running += effect->isRunning();
    return running;
}
bool AgentOverlayWindow::showsSpeaker() const
{
    return !m_speaker->isHidden();
}
int AgentOverlayWindow::toolRows() const
{
    return m_toolsLayout->count();
}
QString AgentOverlayWindow::shownAnswer() const
{
    return m_answer->toPlainText();
}

const QTextDocument *AgentOverlayWindow::answerDocument() const
{
    return m_answer->document();
}

void AgentOverlayWindow::show()
{
    adjustSize();
    cornerplace::keep(*this);
    QWidget::show();
    if (m_surfaces && testAttribute(Qt::WA_WState_Created))
        m_surfaces->setOnAllDesktops(winId());
    if (!m_filtering) {
        qApp->installEventFilter(this);
        m_filtering = true;
    }
}

void AgentOverlayWindow::close()
{
    if (m_filtering) {
        qApp->removeEventFilter(this);
        m_filtering = false;
    }
    hide();
}

bool AgentOverlayWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_answer->viewport() && event->type() == QEvent::Resize) {
        // The text wraps anew at another width (the first show, a scroll
        // bar): its height is measured again once the view has laid it out.
        const int width = static_cast<QResizeEvent *>(event)->size().width();
        if (width != m_answerWidth) {
            m_answerWidth = width;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_answerHeight = 0;
                    fitAnswerHeight();
                },
                Qt::QueuedConnection);
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && isVisible()) {
        m_controller.deactivate();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The secondary style: the card's text colour at 55 %, which reads on the
// card's fill in either appearance (the palette's mid grey did not), set
// again when the palette changes.
void AgentOverlayWindow::applyStatusInk()
{
    QPalette statusPalette = m_status->palette();
    QColor secondaryText = palette().color(QPalette::WindowText);
    secondaryText.setAlphaF(0.55f);
    statusPalette.setColor(QPalette::WindowText, secondaryText);
    m_status->setPalette(statusPalette);
}

void AgentOverlayWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_status)
        applyStatusInk();
}

void AgentOverlayWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.96f);
    p.setPen(QPen(QColor(255, 255, 255, 31), 1));
    p.setBrush(fill);
    p.drawRoundedRect(card, 18, 18);
}

#include "moc_AgentOverlayWindow.cpp"
