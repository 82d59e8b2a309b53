#include "chatviews/views/ToolCallCard.h"

#include "foundation/OutsideText.h"

#include "foundation/FileLog.h"

#include "settings/views/ElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString toolMark(AgentToolCall::Status status)
{
    switch (status) {
    case AgentToolCall::Status::Pending:
        return QStringLiteral("○");
    case AgentToolCall::Status::Executing:
        return QStringLiteral("◌");
    case AgentToolCall::Status::Completed:
        return QStringLiteral("✓");
    case AgentToolCall::Status::Failed:
    case AgentToolCall::Status::Unfinished:
        return QStringLiteral("!");
    }
    return {};
}

QString toolBorder(AgentToolCall::Status status)
{
    switch (status) {
    case AgentToolCall::Status::Failed:
        return QStringLiteral("rgba(255, 59, 48, 77)");
    case AgentToolCall::Status::Executing:
        return QStringLiteral("rgba(36, 115, 242, 102)");
    default:
        return QStringLiteral("rgba(178, 217, 255, 31)");
    }
}

QLabel *plainLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // The header button under the label takes the click.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The title and the detail: one line each, cut with "…" to the card's width.
ElidedLabel *toolCardCutLabel(QWidget *parent, Qt::TextElideMode mode)
{
    auto *label = new ElidedLabel(QString(), parent);
    label->setElideMode(mode);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

ToolCallCard::ToolCallCard(const AgentToolCall &call, QWidget *parent) : QFrame(parent), m_call(call)
{
    setObjectName(QStringLiteral("toolCallCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header is one flat button: a click anywhere on it opens or closes the result.
    auto *header = new QPushButton(this);
    m_header = header;
    header->setFlat(true);
    header->setAutoDefault(false);
    header->setFocusPolicy(Qt::TabFocus);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left; }"));
    connect(header, &QPushButton::clicked, this, &ToolCallCard::toggle);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(8);
    m_mark = plainLabel(header);
    m_title = toolCardCutLabel(header, Qt::ElideRight);
    QFont bold = m_title->font();
    bold.setPointSizeF(9);
    bold.setWeight(QFont::DemiBold);
    m_title->setFont(bold);
    m_detail = toolCardCutLabel(header, Qt::ElideMiddle);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPointSizeF(8.5);
    m_detail->setFont(mono);
    m_detail->setForegroundRole(QPalette::PlaceholderText);
    m_chevron = plainLabel(header);
    row->addWidget(m_mark);
    row->addWidget(m_title);
    row->addWidget(m_detail, 1);
    row->addStretch(0);
    row->addWidget(m_chevron);
    column->addWidget(header);
    m_result = new QPlainTextEdit(this);
    m_result->setReadOnly(true);
    m_result->setFont(mono);
    m_result->setMaximumHeight(180);
    m_result->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_result);
    refresh();
}

void ToolCallCard::setToolCall(const AgentToolCall &call)
{
    if (call == m_call)
        return;
    m_call = call;
    refresh();
}

void ToolCallCard::toggle()
{
    setExpanded(!m_expanded);
    Q_EMIT toggled(m_call.id, m_expanded);
}

void ToolCallCard::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    refresh();
}

void ToolCallCard::refresh()
{
    m_mark->setText(toolMark(m_call.status));
    m_title->setText(m_call.actionLabel());
    const QString detail = m_call.detail();
    m_detail->setVisible(!detail.isEmpty());
    m_detail->setText(detail);
    m_chevron->setVisible(m_call.result.has_value());
    m_chevron->setText(m_expanded ? QStringLiteral("˄") : QStringLiteral("˅"));
    const QString name = detail.isEmpty() ? m_call.actionLabel() : m_call.actionLabel() + QLatin1Char(' ') + detail;
    m_header->setAccessibleName(outsidetext::accessibleText(name));
    // The title and the detail may be cut to the card: the whole line in the tooltip.
    m_header->setToolTip(outsidetext::toolTip(name));
    m_header->setAccessibleDescription(m_expanded ? QStringLiteral("Hide the result")
                                                  : QStringLiteral("Show the result"));
    // The button's size follows its row of labels.
    m_header->setMinimumHeight(m_header->layout()->minimumSize().height());
    const bool showResult = m_expanded && m_call.result.has_value();
    if (showResult && m_result->toPlainText() != *m_call.result)
        m_result->setPlainText(*m_call.result);
    m_result->setVisible(showResult);
    setStyleSheet(QStringLiteral("QFrame#toolCallCard { background: palette(base); border: 1px solid %1; "
                                 "border-radius: 8px; }")
                      .arg(toolBorder(m_call.status)));
}

ToolCallCard *ToolCallCard::remembering(const AgentToolCall &call, QSet<QString> &open, const QString &view,
                                        QWidget *parent)
{
    auto *card = new ToolCallCard(call, parent);
    card->setExpanded(open.contains(call.id));
    connect(card, &ToolCallCard::toggled, card, [&open, view](const QString &id, bool expanded) {
        if (expanded)
            open.insert(id);
        else
            open.remove(id);
        verboseLog(QStringLiteral("[%1] Tool card %2")
                       .arg(view, expanded ? QStringLiteral("opened") : QStringLiteral("closed")));
    });
    return card;
}

#include "moc_ToolCallCard.cpp"
