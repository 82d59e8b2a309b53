#include "chat/views/MarkdownContentView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace chatmarkdown {

namespace {

QString escapedKeepingSpaces(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    return html;
}

QString colourCss(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

} // namespace

QString runsToHtml(const QList<InlineRun> &runs, const QColor &linkColour)
{
    const QString linkStyle = linkColour.isValid()
        ? QStringLiteral(" style=\"color:%1;text-decoration:underline\"").arg(linkColour.name())
        : QString();
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (const InlineRun &run : runs) {
        QString piece = escapedKeepingSpaces(run.text);
        if (run.code)
            piece = QStringLiteral("<code>") + piece + QStringLiteral("</code>");
        if (run.strikethrough)
            piece = QStringLiteral("<s>") + piece + QStringLiteral("</s>");
        if (run.emphasis)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.strong)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        if (!run.link.isEmpty())
            piece = QStringLiteral("<a href=\"") + run.link.toHtmlEscaped() + QStringLiteral("\"") + linkStyle
                + QStringLiteral(">") + piece + QStringLiteral("</a>");
        html += piece;
    }
    return html + QStringLiteral("</span>");
}

QString verbatimHtml(const QString &text)
{
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + escapedKeepingSpaces(text)
        + QStringLiteral("</span>");
}

QString blockHtml(const QString &text, const QColor &linkColour)
{
    const auto runs = inlinemarkdown::parse(text);
    return runs ? runsToHtml(*runs, linkColour) : verbatimHtml(text);
}

} // namespace chatmarkdown

using chatmarkdown::colourCss;

MarkdownContentView::MarkdownContentView(const QString &content, bool isUserMessage, QWidget *parent)
    : QWidget(parent), m_user(isUserMessage), m_blocks(chatblocks::parseBlocks(content))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    for (const ChatMessageBlock &block : m_blocks) {
        QWidget *widget = nullptr;
        switch (block.kind) {
        case ChatMessageBlock::Kind::Text:
            widget = textBlock(block.text);
            break;
        case ChatMessageBlock::Kind::Table:
            widget = tableBlock(block.rows);
            break;
        case ChatMessageBlock::Kind::CodeBlock:
            widget = codeBlock(block.text);
            break;
        }
        if (!widget)
            continue;
        stack->addWidget(widget, 0, Qt::AlignLeft);
        m_blockWidgets.append(widget);
    }
}

QColor MarkdownContentView::ink(double opacity) const
{
    QColor c = m_user ? QColor(Qt::white) : palette().color(QPalette::WindowText);
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

QLabel *MarkdownContentView::selectableLabel(const QString &html, double points, QColor color)
{
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::RichText);
    label->setText(html);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    QFont font = label->font();
    font.setPointSizeF(points);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color:%1;").arg(colourCss(color)));
    connect(label, &QLabel::linkActivated, this, &MarkdownContentView::linkActivated);
    return label;
}

QWidget *MarkdownContentView::textBlock(const QString &text)
{
    // On the user's coloured bubble a link is white like the text around it.
    return selectableLabel(chatmarkdown::blockHtml(text, m_user ? QColor(Qt::white) : QColor()), 14.5, ink());
}

QWidget *MarkdownContentView::tableBlock(const QList<QStringList> &rows)
{
    if (rows.size() < 2)
        return nullptr;
    const int bodyStart = chatblocks::isSeparatorRow(rows.at(1)) ? 2 : 1;
    auto *scroll = new QScrollArea(this);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *table = new QFrame;
    table->setObjectName(QStringLiteral("chatTable"));
    table->setStyleSheet(QStringLiteral("#chatTable{border:1px solid %1;border-radius:8px;background:transparent;}")
                             .arg(colourCss(ink(m_user ? 0.2 : 0.1))));
    auto *column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto addRow = [&](const QStringList &cells, bool header, bool tinted) {
        auto *row = new QWidget;
        const QColor background = header ? ink(m_user ? 0.15 : 0.06) : ink(tinted ? (m_user ? 0.05 : 0.02) : 0.0);
        row->setAutoFillBackground(true);
        QPalette p = row->palette();
        p.setColor(QPalette::Window, background);
        row->setPalette(p);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        for (const QString &cell : cells) {
            QLabel *label = header ? selectableLabel(chatmarkdown::verbatimHtml(cell), 12, ink())
                                   : selectableLabel(chatmarkdown::blockHtml(cell), 12, ink(m_user ? 0.9 : 1.0));
            if (header) {
                QFont bold = label->font();
                bold.setWeight(QFont::DemiBold);
                label->setFont(bold);
                label->setTextInteractionFlags(Qt::NoTextInteraction);
            }
            label->setWordWrap(false);
            label->setMinimumWidth(80);
            label->setContentsMargins(10, header ? 6 : 5, 10, header ? 6 : 5);
            line->addWidget(label);
        }
        line->addStretch(1);
        column->addWidget(row);
    };
    addRow(rows.at(0), true, false);
    for (qsizetype i = bodyStart; i < rows.size(); ++i)
        addRow(rows.at(i), false, (i - bodyStart) % 2 == 1);
    scroll->setWidget(table);
    scroll->setMinimumHeight(table->sizeHint().height());
    return scroll;
}

QWidget *MarkdownContentView::codeBlock(const QString &code)
{
    // The rounded background behind a scroll area of its own, so long lines
    // scroll instead of wrapping.
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("chatCode"));
    frame->setStyleSheet(QStringLiteral("#chatCode{border:1px solid %1;border-radius:8px;background:%2;}")
                             .arg(colourCss(ink(m_user ? 0.15 : 0.08)), colourCss(ink(m_user ? 0.10 : 0.04))));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(frame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false);
    QLabel *label = selectableLabel(chatmarkdown::verbatimHtml(code), 12.5, ink());
    label->setWordWrap(false);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(12.5);
    label->setFont(mono);
    label->setContentsMargins(12, 12, 12, 12);
    scroll->setWidget(label);
    // The scroll area fills its widget's background; the frame's shows instead.
    label->setAutoFillBackground(false);
    scroll->setMinimumHeight(label->sizeHint().height());
    layout->addWidget(scroll);
    return frame;
}

#include "moc_MarkdownContentView.cpp"
