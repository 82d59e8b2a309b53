#include "pages/views/DictionarySuggestionRow.h"

#include "foundation/OutsideText.h"

#include "desktop/views/DesktopPalette.h"
#include "pages/DictionaryRowTexts.h"
#include "pages/views/ReplacementSymbol.h"
#include "settings/InlineEditModel.h"
#include "settings/components/views/InlineEditableText.h"
#include "settings/components/views/RowIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <memory>

namespace {

QFont suggestionFont(const QWidget *widget, double points, QFont::Weight weight = QFont::Normal)
{
    QFont f = widget->font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    return f;
}

} // namespace

DictionarySuggestionRow::DictionarySuggestionRow(const ShortcutSuggestion &suggestion, QWidget *parent)
    : QWidget(parent), m_suggestion(suggestion)
{
    setObjectName(QStringLiteral("suggestion:") + suggestion.id);
    setMinimumHeight(44);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 7, 8, 7);
    row->setSpacing(12);

    auto *texts = new QHBoxLayout;
    texts->setSpacing(6);
    const QColor primary = desktoppalette::primary(this);
    const QColor secondary = desktoppalette::secondary(this);
    if (suggestion.kind == ShortcutSuggestion::Kind::Word) {
        m_trigger = new InlineEditableText(suggestion.replacementText, suggestionFont(this, 13.5), primary, true, this);
        texts->addWidget(m_trigger, 1);
        commitOnClose(m_trigger, suggestion.replacementText, &DictionarySuggestionRow::replacementEdited);
    } else {
        m_trigger = new InlineEditableText(suggestion.triggerPhrase, suggestionFont(this, 13.5), primary, true, this);
        texts->addWidget(m_trigger, 2);
        commitOnClose(m_trigger, suggestion.triggerPhrase, &DictionarySuggestionRow::triggerEdited);
        m_symbolName = dictionaryrow::replacementSymbol(suggestion.isSecret);
        texts->addWidget(new ReplacementSymbol(m_symbolName, this));
        const bool editable = dictionaryrow::replacementEditable(suggestion);
        m_replacement = new InlineEditableText(dictionaryrow::shownReplacement(suggestion), suggestionFont(this, 13.5),
                                               secondary, editable, this);
        texts->addWidget(m_replacement, 1);
        if (editable)
            commitOnClose(m_replacement, suggestion.replacementText, &DictionarySuggestionRow::replacementEdited);
    }
    row->addLayout(texts, 1);

    m_count = new QLabel(dictionaryrow::copyCountText(suggestion), this);
    m_count->setTextFormat(Qt::PlainText);
    QFont countFont = suggestionFont(this, 12);
    m_count->setFont(countFont);
    m_count->setToolTip(outsidetext::toolTip(dictionaryrow::countsTooltip(suggestion)));
    QPalette pal = m_count->palette();
    pal.setColor(QPalette::WindowText, secondary);
    m_count->setPalette(pal);
    row->addWidget(m_count);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(4);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setFlat(true);
    m_add->setAutoDefault(false);
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setFont(suggestionFont(this, 13, QFont::DemiBold));
    m_add->setFixedHeight(24);
    m_add->setToolTip(outsidetext::toolTip(dictionaryrow::addHelp(suggestion)));
    m_add->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 4px; }")
                             .arg(desktoppalette::adaptiveAccentBlue(this).name()));
    actions->addWidget(m_add);
    m_dismiss = new RowIconButton(QStringLiteral("xmark"), QStringLiteral("Don't suggest again"), false, this);
    actions->addWidget(m_dismiss);
    row->addLayout(actions);

    connect(m_add, &QPushButton::clicked, this, &DictionarySuggestionRow::accepted);
    connect(m_dismiss, &RowIconButton::clicked, this, &DictionarySuggestionRow::dismissed);
}

void DictionarySuggestionRow::commitOnClose(InlineEditableText *text, const QString &original,
                                            void (DictionarySuggestionRow::*edited)(const QString &))
{
    auto last = std::make_shared<QString>(original);
    // The row is the field's owner while it is open: it keeps the value, and
    // Escape gives the one from before back.
    connect(text, &InlineEditableText::changed, this, [text, last](const QString &value) {
        *last = value;
        text->setText(value);
    });
    connect(&text->model(), &InlineEditModel::editingChanged, this, [this, last, original, edited](bool editing) {
        if (!editing && *last != original)
            Q_EMIT(this->*edited)(*last);
    });
}

void DictionarySuggestionRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void DictionarySuggestionRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void DictionarySuggestionRow::paintEvent(QPaintEvent *)
{
    if (!m_hovered)
        return;
    QPainter p(this);
    p.fillRect(rect(), desktoppalette::primary(this, 0.05));
}

#include "moc_DictionarySuggestionRow.cpp"
