#include "agent/views/ApprovalCardWindow.h"

#include "agent/views/AgentPanelPlacement.h"
#include "agent/views/CardMaterial.h"
#include "agent/views/CornerPlace.h"

#include "foundation/FileLog.h"

#include "platform/desktop/AppIcons.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QWidget *hairline(QWidget *parent, bool across)
{
    auto *line = new QWidget(parent);
    line->setStyleSheet(QStringLiteral("background: rgba(128,128,128,31);"));
    if (across)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

QString buttonStyle(bool isDefault, bool destructive)
{
    const QString color = destructive ? QStringLiteral("rgb(245,87,87)")
        : isDefault                   ? QStringLiteral("rgb(36,115,242)")
                                      : QStringLiteral("palette(text)");
    return QStringLiteral("QPushButton { border: none; padding: 10px; font-size: 13px; color: %1; font-weight: %2; "
                          "background: transparent; } QPushButton:hover { background: rgba(128,128,128,20); } "
                          "QPushButton:focus { background: rgba(128,128,128,40); }")
        .arg(color, isDefault ? QStringLiteral("600") : QStringLiteral("400"));
}

} // namespace

ApprovalCardWindow::ApprovalCardWindow(WindowSurfaces *surfaces, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_surfaces(surfaces)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("Vantorix"));
    setFixedWidth(kWidth + 16);
    setMouseTracking(true);
}

ApprovalCardWindow::~ApprovalCardWindow() = default;

QPushButton *ApprovalCardWindow::addButton(QVBoxLayout *into, const QString &title, bool isDefault, bool destructive,
                                           std::function<void()> action)
{
    auto *button = new QPushButton(title, m_content);
    button->setStyleSheet(buttonStyle(isDefault, destructive));
    button->setCursor(Qt::PointingHandCursor);
    // Each is a Tab stop; Return presses the one the keyboard is on.
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(true);
    connect(button, &QPushButton::clicked, this, std::move(action));
    m_buttons << button;
    if (into)
        into->addWidget(button);
    return button;
}

void ApprovalCardWindow::build()
{
    delete m_content;
    m_buttons.clear();
    m_reply = nullptr;
    delete layout();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 14, 16, 12);
    header->setSpacing(10);
    auto *icon = new QLabel(m_content);
    icon->setTextFormat(Qt::PlainText);
    icon->setPixmap(QPixmap::fromImage(appicons::applicationImage(38)));
    icon->setFixedSize(38, 38);
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new QLabel(m_content);
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold;"));
    name->setText(name->fontMetrics().elidedText(m_prompt.workflowName, Qt::ElideRight, kWidth - 100));
    auto *question = new QLabel(m_content);
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    question->setStyleSheet(QStringLiteral("font-size: 12px;"));
    question->setText(m_prompt.question);
    question->setMaximumHeight(question->fontMetrics().lineSpacing() * 4 + 2); // four lines at most
    texts->addWidget(name);
    texts->addWidget(question);
    if (!m_prompt.error.isEmpty()) {
        auto *error = new QLabel(m_prompt.error, m_content);
        error->setTextFormat(Qt::PlainText);
        error->setObjectName(QStringLiteral("answerError"));
        error->setStyleSheet(QStringLiteral("font-size: 11px; color: rgb(245,87,87);"));
        texts->addWidget(error);
    }
    header->addLayout(texts, 1);
    column->addLayout(header);

    const QString &type = m_prompt.responseType;
    if (type == QLatin1String("approve_reject")) {
        column->addWidget(hairline(m_content, true));
        auto *row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(addButton(nullptr, QStringLiteral("Approve"), true, false,
                                 [this] {
                                     decide({QStringLiteral("approve"), {}, {}});
                                 }),
                       1);
        row->addWidget(hairline(m_content, false));
        row->addWidget(addButton(nullptr, QStringLiteral("Reject"), false, true,
                                 [this] {
                                     decide({QStringLiteral("reject"), {}, {}});
                                 }),
                       1);
        column->addLayout(row);
    } else if (type == QLatin1String("pick_option")) {
        for (const QString &option : m_prompt.options) {
            column->addWidget(hairline(m_content, true));
            addButton(column, option, false, false, [this, option] { decide({QStringLiteral("option"), option, {}}); });
        }
    } else {
        m_reply = new QPlainTextEdit(m_content);
        m_reply->setPlaceholderText(QString::fromUtf8("Reply…"));
        m_reply->setPlainText(m_prompt.initialText);
        const int line = m_reply->fontMetrics().lineSpacing();
        m_reply->setMinimumHeight(line * 2 + 18);
        m_reply->setMaximumHeight(line * 5 + 18);
        m_reply->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(128,128,128,15); border: none; "
                                              "border-radius: 8px; padding: 8px; }"));
        auto *replyBox = new QVBoxLayout;
        replyBox->setContentsMargins(16, 0, 16, 12);
        replyBox->addWidget(m_reply);
        column->addLayout(replyBox);
        column->addWidget(hairline(m_content, true));
        const QString title = type == QLatin1String("edit_draft") ? QStringLiteral("Approve & continue")
                                                                  : QStringLiteral("Send");
        addButton(column, title, true, false, [this] {
            decide({QStringLiteral("text"), {}, m_reply ? m_reply->toPlainText() : QString()});
        });
    }

    m_close = new QToolButton(this);
    m_close->setText(QString::fromUtf8("✕"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAutoRaise(true);
    m_close->setFixedSize(18, 18);
    m_close->move(13, 13);
    m_close->setVisible(underMouse());
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (auto dismissed = m_dismissed)
            dismissed();
    });
    adjustSize();
    resize(cardSize());
}

QSize ApprovalCardWindow::cardSize() const
{
    return agentplacement::cardSize(sizeHint());
}

void ApprovalCardWindow::show(const ApprovalPrompt &prompt, std::function<void(const Decision &)> decided,
                              std::function<void()> dismissed)
{
    m_prompt = prompt;
    m_decided = std::move(decided);
    m_dismissed = std::move(dismissed);
    hide();
    build();
    const bool keyboard = prompt.takesKeyboard();
    setAttribute(Qt::WA_ShowWithoutActivating, !keyboard);
    cornerplace::keep(*this);
    QWidget::show();
    if (m_surfaces)
        m_surfaces->setOnAllDesktops(winId());
    applyMaterial();
    // The keyboard starts on the first button (Approve), for when the card
    // is given it (the window manager's window switch, a click on it).
    if (!m_buttons.isEmpty() && !m_reply)
        m_buttons.first()->setFocus(Qt::OtherFocusReason);
    if (keyboard) {
        activateWindow();
        if (m_reply) {
            QPlainTextEdit *reply = m_reply;
            QTimer::singleShot(0, reply, [reply] {
                reply->setFocus();
                reply->moveCursor(QTextCursor::End);
            });
        }
    }
    verboseLog(QStringLiteral("[ApprovalCardWindow] shown %1x%2; %3").arg(width()).arg(height()).arg(buttonPlaces()));
    Q_EMIT shown();
}

void ApprovalCardWindow::close()
{
    hide();
}

void ApprovalCardWindow::decide(const Decision &decision)
{
    if (auto decided = m_decided)
        decided(decision);
}

QString ApprovalCardWindow::buttonPlaces() const
{
    QStringList places;
    for (const QPushButton *b : m_buttons) {
        const QRect r(b->mapTo(this, QPoint(0, 0)), b->size());
        places << QStringLiteral("\"%1\" at %2,%3 %4x%5")
                      .arg(b->text())
                      .arg(r.x())
                      .arg(r.y())
                      .arg(r.width())
                      .arg(r.height());
    }
    return places.join(QStringLiteral(", "));
}

QStringList ApprovalCardWindow::buttonTitles() const
{
    QStringList titles;
    for (const QPushButton *b : m_buttons)
        titles << b->text();
    return titles;
}

QString ApprovalCardWindow::replyText() const
{
    return m_reply ? m_reply->toPlainText() : QString();
}

void ApprovalCardWindow::setReplyText(const QString &text)
{
    if (m_reply)
        m_reply->setPlainText(text);
}

bool ApprovalCardWindow::press(const QString &title)
{
    for (QPushButton *b : m_buttons) {
        if (b->text() == title) {
            b->click();
            return true;
        }
    }
    return false;
}

bool ApprovalCardWindow::closeButtonShown() const
{
    return m_close && !m_close->isHidden();
}

void ApprovalCardWindow::enterEvent(QEnterEvent *event)
{
    if (m_close)
        m_close->show();
    QWidget::enterEvent(event);
}

void ApprovalCardWindow::leaveEvent(QEvent *event)
{
    if (m_close)
        m_close->hide();
    QWidget::leaveEvent(event);
}

void ApprovalCardWindow::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && event->key() == Qt::Key_Escape) {
        // As the close button: the card goes, nothing is answered.
        if (auto dismissed = m_dismissed)
            dismissed();
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Return on the card itself answers with its first button (Approve).
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        if (!focused || !m_buttons.contains(focused))
            focused = m_buttons.isEmpty() ? nullptr : m_buttons.first();
        if (focused) {
            focused->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void ApprovalCardWindow::mousePressEvent(QMouseEvent *event)
{
    // A press on the card gives it the keyboard (Tab, Return, Esc).
    activateWindow();
    m_dragFrom = event->globalPosition().toPoint() - pos();
    QWidget::mousePressEvent(event);
}

void ApprovalCardWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragFrom); // dragged by its background
    QWidget::mouseMoveEvent(event);
}

void ApprovalCardWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    cardmaterial::paint(p, cardRect(), kCornerRadius, palette(), m_material);
}

QRectF ApprovalCardWindow::cardRect() const
{
    return QRectF(rect()).adjusted(8.5, 8.5, -8.5, -8.5);
}

void ApprovalCardWindow::applyMaterial()
{
    m_material = cardmaterial::kindFor(m_surfaces);
    // Nothing blends the corners: the window keeps the card's outline, as
    // every window with a transparent background does (DrawnOutlines).
    if (m_material == cardmaterial::Kind::Opaque)
        return;
    if (m_surfaces)
        m_surfaces->setBlurBehind(winId(), cardmaterial::outline(cardRect(), kCornerRadius));
}

#include "moc_ApprovalCardWindow.cpp"
