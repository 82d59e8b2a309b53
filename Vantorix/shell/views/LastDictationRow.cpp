#include "shell/views/LastDictationRow.h"

#include "platform/desktop/AppIcons.h"

#include "platform/Clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

LastDictationRow::LastDictationRow(Scheduler &scheduler, QWidget *parent)
    : QWidget(parent), m_scheduler(&scheduler), m_label(new QLabel(this)), m_copy(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    auto *caption = new QLabel(QStringLiteral("Last dictation"), this);
    caption->setTextFormat(Qt::PlainText);
    QFont small = caption->font();
    small.setPointSizeF(8);
    caption->setFont(small);
    column->addWidget(caption);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    column->addWidget(m_label);
    row->addLayout(column, 1);
    row->addWidget(m_copy, 0, Qt::AlignTop);
    m_copy->setAutoRaise(true);
    connect(m_copy, &QToolButton::clicked, this, &LastDictationRow::copy);
    setAutoFillBackground(false);
    refresh();
}

void LastDictationRow::setText(const QString &text)
{
    m_text = text;
    refresh();
}

QString LastDictationRow::shownText() const
{
    return m_label->text();
}

void LastDictationRow::copy()
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_text);
    m_copied = true;
    refresh();
    QPointer<LastDictationRow> self(this);
    // Each click schedules its own reset: a click during the confirmation does not extend it.
    m_scheduler->schedule(1400, this, [self] {
        if (!self)
            return;
        self->m_copied = false;
        self->refresh();
    });
}

void LastDictationRow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    refresh();
}

void LastDictationRow::refresh()
{
    // Two lines at most, cut at the end with an ellipsis.
    const QFontMetrics fm(m_label->font());
    const int width = std::max(60, m_label->width());
    QString shown;
    QString rest = m_text;
    for (int line = 0; line < 2 && !rest.isEmpty(); ++line) {
        int n = 0;
        while (n < rest.size() && fm.horizontalAdvance(rest.left(n + 1)) <= width && rest.at(n) != QLatin1Char('\n'))
            ++n;
        if (line == 1 && n < rest.size()) {
            shown += fm.elidedText(rest.simplified(), Qt::ElideRight, width);
            rest.clear();
            break;
        }
        // The first line ends between words; only a word wider than the line is cut.
        if (n < rest.size() && !rest.at(n).isSpace() && rest.at(n) != QLatin1Char('\n')) {
            int space = n;
            while (space > 0 && !rest.at(space - 1).isSpace())
                --space;
            if (space > 0)
                n = space;
        }
        shown += rest.left(n).trimmed();
        rest = rest.mid(n).trimmed();
        if (!rest.isEmpty() && line == 0)
            shown += QLatin1Char('\n');
    }
    m_label->setText(shown);
    m_copy->setIcon(appicons::icon(QLatin1String(m_copied ? appicons::kCopied : appicons::kCopy)));
    m_copy->setToolTip(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
    m_copy->setAccessibleName(m_copied ? QStringLiteral("Copied") : QStringLiteral("Copy the last dictation"));
}

#include "moc_LastDictationRow.cpp"
