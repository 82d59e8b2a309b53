#include "voicecommands/views/ActionsPanelView.h"

#include "voicecommands/ActionsPanelController.h"

#include "foundation/FileLog.h"
#include "platform/hotkeys/EscapeKeyGrab.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 14;
constexpr int kInset = 20;

QColor secondaryColour(const QWidget *w)
{
    return w->palette().color(QPalette::PlaceholderText);
}

// A section's title or a row: its whole text, on as many lines as the
// panel's width needs (a row cut short hid what can be said).
QLabel *wholeText(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}
} // namespace

ActionsPanelView::ActionsPanelView(ActionsPanelController &controller, HotkeyGrabber *keys, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_controller(&controller),
      m_heading(new QLabel(this)), m_content(new QWidget), m_sections(new QVBoxLayout(m_content))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Comes up over the application in front without taking its focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("What can I say here?"));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    QFont headline = font();
    headline.setBold(true);
    m_heading->setTextFormat(Qt::PlainText); // the name of the application in front
    m_heading->setFont(headline);
    m_heading->setWordWrap(true);
    header->addWidget(m_heading, 1);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("close"));
    close->setAutoRaise(true);
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Close"));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_controller)
            m_controller->hide();
    });
    header->addWidget(close);
    outer->addLayout(header);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    outer->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    m_sections->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    m_sections->setSpacing(12);
    scroll->setWidget(m_content);
    outer->addWidget(scroll, 1);

    connect(&controller, &ActionsPanelController::changed, this, &ActionsPanelView::rebuild);
    connect(&controller, &ActionsPanelController::shownChanged, this, [this](bool shown) {
        if (!shown)
            hide();
    });
    connect(&controller, &ActionsPanelController::presented, this, [this] { follow(true); });
    if (keys) {
        m_escape = new EscapeKeyGrab(*keys, this);
        connect(m_escape, &EscapeKeyGrab::pressed, this, [this] {
            if (m_controller)
                m_controller->hide();
        });
    }
    rebuild();
}

void ActionsPanelView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_escape && !m_escape->setActive(true))
        verboseLog(
            QStringLiteral("[ActionsPanelView] Esc is held by another program; the close button closes the panel"));
}

void ActionsPanelView::hideEvent(QHideEvent *event)
{
    if (m_escape)
        m_escape->setActive(false);
    QWidget::hideEvent(event);
}

QPoint ActionsPanelView::placement(const QRect &available)
{
    return QPoint(available.right() + 1 - kWidth - kInset, available.top() + kInset);
}

void ActionsPanelView::rebuild()
{
    if (!m_controller)
        return;
    m_heading->setText(QStringLiteral("Say it in ") + m_controller->appName());
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QFont caption = font();
    caption.setPointSizeF(font().pointSizeF() * 0.9);
    QFont captionBold = caption;
    captionBold.setBold(true);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(caption.pointSizeF());
    QPalette secondary = palette();
    secondary.setColor(QPalette::WindowText, secondaryColour(this));

    const QList<ActionsPanelController::Group> groups = m_controller->groups();
    for (const ActionsPanelController::Group &group : groups) {
        auto *section = new QWidget;
        section->setObjectName(group.id);
        auto *lines = new QVBoxLayout(section);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(4);
        auto *title = wholeText(group.title, QStringLiteral("title"));
        title->setFont(captionBold);
        title->setPalette(secondary);
        lines->addWidget(title);
        for (const ActionsPanelController::Row &row : group.rows) {
            auto *line = new QHBoxLayout;
            line->setSpacing(8);
            line->addWidget(wholeText(row.text, QStringLiteral("row")), 1);
            if (!row.hint.isEmpty()) {
                auto *hint = new QLabel(row.hint);
                hint->setTextFormat(Qt::PlainText);
                hint->setObjectName(QStringLiteral("hint"));
                hint->setFont(mono);
                hint->setPalette(secondary);
                line->addWidget(hint, 0, Qt::AlignTop);
            }
            lines->addLayout(line);
        }
        m_sections->addWidget(section);
    }
    m_sections->addStretch(1);
}

QStringList ActionsPanelView::shownLines() const
{
    QStringList out{m_heading->text()};
    for (int i = 0; i < m_sections->count(); ++i) {
        QWidget *section = m_sections->itemAt(i)->widget();
        if (!section)
            continue;
        for (QLabel *label : section->findChildren<QLabel *>()) {
            if (label->objectName() == QLatin1String("hint"))
                out.last() += QStringLiteral("  [") + label->text() + QLatin1Char(']');
            else
                out << label->text();
        }
    }
    return out;
}

void ActionsPanelView::follow(bool shown)
{
    if (!shown) {
        hide();
        return;
    }
    // Placed anew on every show, on the screen of the moment.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(placement(screen->availableGeometry()));
    show();
    raise();
}

void ActionsPanelView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_controller) {
        m_controller->hide();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ActionsPanelView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(card, palette().window().color());
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.08);
    p.setPen(QPen(outline, 1));
    p.drawPath(card);
}

#include "moc_ActionsPanelView.cpp"
