#include "pages/views/DictionaryEntryRow.h"

#include "foundation/OutsideText.h"

#include "desktop/views/DesktopPalette.h"
#include "pages/DictionaryRowTexts.h"
#include "pages/views/ReplacementSymbol.h"
#include "settings/components/views/RowIconButton.h"
#include "settings/views/ElidedLabel.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QLabel *entryRowLabel(const QString &text, double points, bool secondary, QWidget *parent)
{
    // One line: a long word, phrase or replacement is cut with "…", never
    // wrapped, and never widens the row.
    auto *label = new ElidedLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(points);
    label->setFont(f);
    if (secondary) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, desktoppalette::secondary(parent));
        label->setPalette(pal);
    }
    return label;
}

} // namespace

DictionaryEntryRow::DictionaryEntryRow(const DictionaryWord &entry, QWidget *parent) : QWidget(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("entry:") + entry.id);
    setMinimumHeight(38);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(outsidetext::accessibleText(entry.word + QStringLiteral(", ") + dictionaryrow::kindLabel(entry)));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *wordLine = new QHBoxLayout;
    wordLine->setSpacing(6);
    QLabel *word = entryRowLabel(entry.word, 13.5, false, this);
    wordLine->addWidget(word);
    if (const std::optional<QString> shown = dictionaryrow::shownReplacement(entry)) {
        m_symbol = new ReplacementSymbol(dictionaryrow::replacementSymbol(dictionaryrow::isSecret(*entry.shortcut)),
                                         this);
        wordLine->addWidget(m_symbol);
        m_replacement = entryRowLabel(*shown, 13.5, true, this);
        wordLine->addWidget(m_replacement, 1);
    } else {
        wordLine->addStretch(1);
    }
    texts->addLayout(wordLine);
    if (const std::optional<QString> line = dictionaryrow::definitionLine(entry)) {
        m_definition = entryRowLabel(*line, 12, true, this);
        texts->addWidget(m_definition);
    }
    row->addLayout(texts, 1);

    // The kind and the buttons share one spot at the trailing end.
    auto *trailing = new QWidget(this);
    auto *stack = new QStackedLayout(trailing);
    stack->setStackingMode(QStackedLayout::StackAll);
    m_kind = entryRowLabel(dictionaryrow::kindLabel(entry), 12, true, trailing);
    m_kind->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_kind->setObjectName(QStringLiteral("entry-kind"));
    m_buttons = new QWidget(trailing);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    buttons->addStretch(1);
    m_edit = new RowIconButton(QStringLiteral("pencil"), QStringLiteral("Edit"), false, m_buttons);
    m_delete = new RowIconButton(QStringLiteral("trash"), QStringLiteral("Delete"), true, m_buttons);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    stack->addWidget(m_buttons);
    stack->addWidget(m_kind);
    trailing->setFixedWidth(64);
    row->addWidget(trailing);
    connect(m_edit, &RowIconButton::clicked, this, &DictionaryEntryRow::editRequested);
    connect(m_delete, &RowIconButton::clicked, this, &DictionaryEntryRow::deleteRequested);
    setHovered(false);
}

QString DictionaryEntryRow::replacementSymbol() const
{
    auto *symbol = qobject_cast<ReplacementSymbol *>(m_symbol);
    return symbol ? symbol->systemName() : QString();
}

void DictionaryEntryRow::setHovered(bool hovered)
{
    m_hovered = hovered;
    // The buttons take no click while hidden; the kind steps aside under the pointer.
    m_buttons->setVisible(hovered);
    m_kind->setVisible(!hovered);
    update();
}

void DictionaryEntryRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void DictionaryEntryRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void DictionaryEntryRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT editRequested();
    QWidget::mouseReleaseEvent(event);
}

void DictionaryEntryRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Edit")), &QAction::triggered, this, &DictionaryEntryRow::editRequested);
    connect(menu.addAction(QStringLiteral("Delete")), &QAction::triggered, this, &DictionaryEntryRow::deleteRequested);
    menu.exec(event->globalPos());
}

void DictionaryEntryRow::paintEvent(QPaintEvent *)
{
    if (!m_hovered)
        return;
    QPainter p(this);
    p.fillRect(rect(), desktoppalette::primary(this, 0.05));
}

#include "moc_DictionaryEntryRow.cpp"
