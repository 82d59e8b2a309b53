#include "clipboard/views/AIPanel.h"

#include "foundation/OutsideText.h"

#include "clipboard/views/AIPanelModel.h"

#include "platform/KeyNames.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The sparkle of the send button and the magnifier of the switch button,
// drawn at 28×28.
QIcon aiPanelGlyph(bool sparkle)
{
    QPixmap pixmap(56, 56);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (sparkle) {
        QLinearGradient gradient(7, 7, 21, 21);
        gradient.setColorAt(0, QColor(0, 122, 255));
        gradient.setColorAt(1, QColor(50, 200, 230));
        QPainterPath star;
        star.moveTo(14, 6);
        star.quadTo(15, 13, 22, 14);
        star.quadTo(15, 15, 14, 22);
        star.quadTo(13, 15, 6, 14);
        star.quadTo(13, 13, 14, 6);
        p.fillPath(star, gradient);
    } else {
        p.setPen(QPen(QColor(128, 128, 128), 1.6));
        p.drawEllipse(QPointF(12.5, 12.5), 4.5, 4.5);
        p.drawLine(QPointF(15.8, 15.8), QPointF(20, 20));
    }
    return QIcon(pixmap);
}

} // namespace

AIPanel::AIPanel(AIChatService &service, askai::PanelHooks hooks, Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_model(new AIPanelModel(service, std::move(hooks), scheduler, this))
{
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_TranslucentBackground);
    // The pointing hand over the whole panel (the field keeps its text cursor);
    // the pointer leaving or the panel closing gives the pointer back.
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);

    m_send = new QToolButton(this);
    m_send->setAutoRaise(true);
    m_send->setFixedSize(28, 28);
    m_send->setIconSize(QSize(28, 28));
    m_send->setIcon(aiPanelGlyph(true));
    m_send->setAccessibleName(QStringLiteral("Ask"));
    connect(m_send, &QToolButton::clicked, m_model, &AIPanelModel::submit);
    row->addWidget(m_send);

    m_middle = new QStackedWidget(this);
    m_field = new QLineEdit(m_middle);
    m_field->setPlaceholderText(QStringLiteral("Ask AI..."));
    m_field->setFrame(false);
    QFont fieldFont = m_field->font();
    fieldFont.setPixelSize(14);
    m_field->setFont(fieldFont);
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, m_model, &AIPanelModel::setInputText);
    m_line = new QLabel(m_middle);
    m_line->setTextFormat(Qt::PlainText);
    m_refusal = new QLabel(m_middle);
    m_refusal->setTextFormat(Qt::PlainText);
    for (QLabel *label : {m_line, m_refusal}) {
        QFont f = label->font();
        f.setPixelSize(13);
        label->setFont(f);
        label->setTextFormat(Qt::PlainText);
    }
    m_refusal->setStyleSheet(QStringLiteral("color: #e0443e;"));
    m_middle->addWidget(m_field);
    m_middle->addWidget(m_line);
    m_middle->addWidget(m_refusal);
    row->addWidget(m_middle, 1);

    m_switch = new QToolButton(this);
    m_switch->setAutoRaise(true);
    m_switch->setFixedSize(28, 28);
    m_switch->setIconSize(QSize(28, 28));
    m_switch->setIcon(aiPanelGlyph(false));
    m_switch->setToolTip(
        outsidetext::toolTip(QStringLiteral("Switch to Clipboard (%1)")
                                 .arg(keynames::chord({keynames::super(), keynames::shift(), QStringLiteral("V")}))));
    connect(m_switch, &QToolButton::clicked, m_model, &AIPanelModel::switchToClipboard);
    row->addWidget(m_switch);

    connect(m_model, &AIPanelModel::changed, this, &AIPanel::render);
    connect(m_model, &AIPanelModel::focusWanted, m_field, [this] { m_field->setFocus(Qt::OtherFocusReason); });
    auto *spin = new QTimer(this);
    spin->setInterval(80);
    connect(spin, &QTimer::timeout, this, [this] {
        if (!m_model->showsSpinner())
            return;
        m_spinnerStep = (m_spinnerStep + 1) % 12;
        update(m_send->geometry());
    });
    spin->start();
    render();
}

void AIPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model->appear();
}

void AIPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_model->escape();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool AIPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_model->submit();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_model->escape();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AIPanel::render()
{
    using Middle = AIPanelModel::Middle;
    if (m_field->text() != m_model->inputText())
        m_field->setText(m_model->inputText());
    switch (m_model->middle()) {
    case Middle::Refused:
        m_refusal->setText(
            m_refusal->fontMetrics().elidedText(m_model->refusalText(), Qt::ElideRight, m_middle->width()));
        m_middle->setCurrentWidget(m_refusal);
        break;
    case Middle::Streaming:
        m_line->setText(m_line->fontMetrics().elidedText(m_model->streamingText().simplified(), Qt::ElideMiddle,
                                                         m_middle->width()));
        m_line->setStyleSheet(m_model->showsQuestion() ? QStringLiteral("color: rgba(128,128,128,0.9);")
                                                       : QStringLiteral("color: palette(mid);"));
        m_middle->setCurrentWidget(m_line);
        break;
    case Middle::Input:
        m_middle->setCurrentWidget(m_field);
        break;
    }
    m_send->setEnabled(m_model->sendEnabled());
    m_send->setIcon(m_model->showsSpinner() ? QIcon() : aiPanelGlyph(true));
    m_switch->setEnabled(m_model->switchEnabled());
    update();
}

void AIPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.95);
    p.setPen(QPen(QColor(128, 128, 128, 26), 1));
    p.setBrush(fill);
    p.drawRoundedRect(box, 10, 10);
    if (m_model->showsSpinner()) {
        // The spinner in the send button's place.
        const QPointF centre = QRectF(m_send->geometry()).center();
        for (int i = 0; i < 12; ++i) {
            QColor c = palette().color(QPalette::WindowText);
            c.setAlphaF(0.15 + 0.85 * (((i - m_spinnerStep + 12) % 12) / 11.0));
            p.save();
            p.translate(centre);
            p.rotate(i * 30.0);
            p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -4), QPointF(0, -7));
            p.restore();
        }
    }
}

#include "moc_AIPanel.cpp"
