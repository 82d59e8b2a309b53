#include "pages/views/DictionaryPage.h"

#include "foundation/OutsideText.h"

#include "desktop/views/DesktopPalette.h"
#include "pages/views/DictionaryEntryRow.h"
#include "pages/views/DictionarySuggestionRow.h"
#include "pages/views/ReplacementSymbol.h"
#include "settings/components/views/DesktopListCard.h"
#include "settings/components/views/HeaderIconButton.h"
#include "settings/components/views/RowIconButton.h"
#include "settings/components/views/SearchIconField.h"
#include "settings/views/DesktopPageHeader.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *dictionaryText(const QString &text, double points, QFont::Weight weight, QColor colour, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(Qt::AlignHCenter);
    QFont f = label->font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    label->setFont(f);
    if (colour.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, colour);
        label->setPalette(pal);
    }
    return label;
}

QLineEdit *plainField(const QString &placeholder, double points, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    QFont f = field->font();
    f.setPointSizeF(points);
    field->setFont(f);
    return field;
}

// A centred column of state texts (loading, empty, no match), `above` points below what precedes it.
QWidget *stateColumn(int above, QWidget *parent)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, above, 0, 0);
    layout->setSpacing(6);
    return column;
}

} // namespace

DictionaryPage::DictionaryPage(DictionaryPageModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("dictionary-page"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The header block: the header, then the composer.
    auto *headerBlock = new QWidget(this);
    auto *block = new QVBoxLayout(headerBlock);
    block->setContentsMargins(24, 24, 24, 4);
    block->setSpacing(16);
    auto *trailing = new QWidget;
    auto *controls = new QHBoxLayout(trailing);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    m_search = new SearchIconField(QStringLiteral("Search words"), 220, trailing);
    m_sync = new HeaderIconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Sync dictionary"), false,
                                  trailing);
    controls->addWidget(m_search);
    controls->addWidget(m_sync);
    m_header = new DesktopPageHeader({QStringLiteral("Dictionary"), m_model.subtitle(), std::nullopt, {}, trailing},
                                     headerBlock);
    block->addWidget(m_header);

    m_composer = new QFrame(headerBlock);
    m_composer->setObjectName(QStringLiteral("dictionary-composer"));
    auto *composer = new QVBoxLayout(m_composer);
    composer->setContentsMargins(1, 1, 1, 1);
    composer->setSpacing(0);
    auto *first = new QWidget(m_composer);
    first->setFixedHeight(40);
    auto *firstRow = new QHBoxLayout(first);
    firstRow->setContentsMargins(14, 0, 6, 0);
    firstRow->setSpacing(10);
    m_wordField = plainField(QStringLiteral("Add a word or phrase"), 14, first);
    m_wordField->setAccessibleName(QStringLiteral("Add a word or phrase"));
    firstRow->addWidget(m_wordField, 1);
    m_replaceButton = new QPushButton(QStringLiteral("Replace with…"), first);
    m_replaceButton->setFlat(true);
    m_replaceButton->setAutoDefault(false);
    m_replaceButton->setFixedHeight(28);
    m_replaceButton->setToolTip(QStringLiteral("Set the text Vantorix types when you say this"));
    m_replaceButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-size: 12pt; }")
                                       .arg(desktoppalette::adaptiveAccentBlue(this).name()));
    firstRow->addWidget(m_replaceButton);
    m_addButton = new QPushButton(QStringLiteral("Add"), first);
    m_addButton->setAutoDefault(false);
    m_addButton->setFixedHeight(28);
    m_addButton->setToolTip(QStringLiteral("Add to dictionary"));
    m_addButton->setAccessibleName(QStringLiteral("Add to dictionary"));
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: "
                       "8px; padding: 0 12px; font-weight: 600; }")
            .arg(desktoppalette::accentBlue().name()));
    firstRow->addWidget(m_addButton);
    composer->addWidget(first);
    m_replacementDivider = new DesktopListDivider(14, m_composer);
    composer->addWidget(m_replacementDivider);
    m_replacementRow = new QWidget(m_composer);
    m_replacementRow->setFixedHeight(38);
    auto *second = new QHBoxLayout(m_replacementRow);
    second->setContentsMargins(14, 0, 8, 0);
    second->setSpacing(8);
    second->addWidget(new ReplacementSymbol(QStringLiteral("arrow.right"), m_replacementRow));
    m_replacementField = plainField(QStringLiteral("Text Vantorix types instead"), 14, m_replacementRow);
    m_replacementField->setAccessibleName(QStringLiteral("Text Vantorix types instead"));
    second->addWidget(m_replacementField, 1);
    auto *hide = new RowIconButton(QStringLiteral("xmark"), QStringLiteral("Remove the replacement"), false,
                                   m_replacementRow);
    second->addWidget(hide);
    composer->addWidget(m_replacementRow);
    block->addWidget(m_composer);
    page->addWidget(headerBlock);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_content = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(24, 0, 24, 32);
    m_rows->setSpacing(0);
    scroll->setWidget(m_content);
    page->addWidget(scroll, 1);

    connect(m_search, &SearchIconField::textChanged, this,
            [this](const QString &text) { m_model.setSearchText(text); });
    connect(m_sync, &HeaderIconButton::clicked, this, [this] { m_model.sync(); });
    connect(m_wordField, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setNewWord(text); });
    connect(m_replacementField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setNewReplacement(text); });
    connect(m_wordField, &QLineEdit::returnPressed, this, [this] { m_model.submitNewWord(); });
    connect(m_replacementField, &QLineEdit::returnPressed, this, [this] { m_model.submitNewWord(); });
    connect(m_addButton, &QPushButton::clicked, this, [this] { m_model.submitNewWord(); });
    connect(m_replaceButton, &QPushButton::clicked, this, [this] { m_model.revealReplacement(); });
    connect(hide, &RowIconButton::clicked, this, [this] { m_model.hideReplacement(); });
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_replacementField, nullptr, nullptr,
                                 Qt::WidgetShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_model.hideReplacement(); });
    connect(qApp, &QApplication::focusChanged, this, [this] { paintComposerOutline(); });

    connect(&m_model, &DictionaryPageModel::focusRequested, this, [this](DictionaryPageModel::Field field) {
        // After the fields the change made exist.
        QTimer::singleShot(0, this, [this, field] { focusField(field); });
    });

    m_search->setText(m_model.searchText());
    // The first visit; the page is built once after it, then follows the
    // model (a later visit, when the window shows the kept page again,
    // signals only what differs).
    m_model.beginVisit();
    applyComposer();
    rebuild();
    connect(&m_model, &DictionaryPageModel::changed, this, &DictionaryPage::rebuild);
    connect(&m_model, &DictionaryPageModel::composerChanged, this, &DictionaryPage::applyComposer);
    paintComposerOutline();
}

void DictionaryPage::applyComposer()
{
    if (m_wordField->text() != m_model.newWord())
        m_wordField->setText(m_model.newWord());
    if (m_replacementField->text() != m_model.newReplacement())
        m_replacementField->setText(m_model.newReplacement());
}

void DictionaryPage::paintComposerOutline()
{
    // Only when the composer's own focus changes: a style sheet set polishes
    // the composer and every field and button in it again.
    const bool focused = m_wordField->hasFocus() || m_replacementField->hasFocus();
    if (m_outlineFocused == focused)
        return;
    m_outlineFocused = focused;
    QColor outline = desktoppalette::adaptiveAccentBlue(this);
    outline.setAlphaF(focused ? 0.6f : 0.0f);
    m_composer->setStyleSheet(
        QStringLiteral("QFrame#dictionary-composer { border: 1px solid %1; border-radius: 12px; }")
            .arg(outline.name(QColor::HexArgb)));
}

void DictionaryPage::focusField(DictionaryPageModel::Field field)
{
    using F = DictionaryPageModel::Field;
    QLineEdit *target = nullptr;
    switch (field) {
    case F::NewWord:
        target = m_wordField;
        break;
    case F::NewReplacement:
        target = m_replacementField;
        break;
    case F::EditWord:
        target = m_editFields[0];
        break;
    case F::EditDefinition:
        target = m_editFields[1];
        break;
    case F::EditReplacement:
        target = m_editFields[2];
        break;
    case F::None:
        break;
    }
    if (target && target->isVisible())
        target->setFocus(Qt::OtherFocusReason);
}

QWidget *DictionaryPage::suggestionRow(const QString &id) const
{
    return m_content->findChild<QWidget *>(QStringLiteral("suggestion:") + id);
}

QWidget *DictionaryPage::entryRow(const QString &id) const
{
    return m_content->findChild<QWidget *>(QStringLiteral("entry:") + id);
}

QWidget *DictionaryPage::editForm() const
{
    return m_content->findChild<QWidget *>(QStringLiteral("dictionary-edit-form"));
}

QStringList DictionaryPage::shownTexts() const
{
    QStringList texts;
    for (QLabel *label : m_content->findChildren<QLabel *>()) {
        if (label->property("dictionaryState").toBool())
            texts << label->text();
    }
    return texts;
}

void DictionaryPage::rebuild()
{
    m_header->subtitleLabel()->setText(m_model.subtitle());
    m_sync->setEnabled(!m_model.isLoading());
    m_replaceButton->setVisible(!m_model.showsReplacement());
    m_replacementDivider->setVisible(m_model.showsReplacement());
    m_replacementRow->setVisible(m_model.showsReplacement());

    // Deleted later: the click that asked for this may come from one of them.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            for (QObject *child : w->findChildren<QObject *>()) {
                child->setObjectName(QString());
                child->setProperty("dictionaryState", false);
            }
            w->setProperty("dictionaryState", false);
            w->deleteLater();
        }
        delete item;
    }
    for (QPointer<QLineEdit> &field : m_editFields)
        field = nullptr;

    const auto stateText = [](QLabel *label) {
        label->setProperty("dictionaryState", true);
        return label;
    };
    const QColor secondary = desktoppalette::secondary(this);

    const bool suggestionsShown = m_model.showsSuggestions();
    if (suggestionsShown) {
        m_rows->addWidget(stateText(new DesktopListSectionTitle(QStringLiteral("Seen in what you copy"), m_content)));
        auto *card = new DesktopListCard(m_content);
        bool firstRow = true;
        for (const ShortcutSuggestion &suggestion : m_model.visibleSuggestions()) {
            if (!std::exchange(firstRow, false))
                card->addRow(new DesktopListDivider(14, card));
            auto *row = new DictionarySuggestionRow(suggestion, card);
            connect(row, &DictionarySuggestionRow::accepted, this,
                    [this, suggestion] { m_model.acceptSuggestion(suggestion); });
            connect(row, &DictionarySuggestionRow::dismissed, this,
                    [this, suggestion] { m_model.dismissSuggestion(suggestion); });
            connect(row, &DictionarySuggestionRow::triggerEdited, this,
                    [this, suggestion](const QString &text) { m_model.editSuggestionTrigger(suggestion, text); });
            connect(row, &DictionarySuggestionRow::replacementEdited, this,
                    [this, suggestion](const QString &text) { m_model.editSuggestionReplacement(suggestion, text); });
            card->addRow(row);
        }
        if (m_model.hasFoldButton()) {
            card->addRow(new DesktopListDivider(14, card));
            auto *fold = new QPushButton(m_model.foldButtonText(), card);
            fold->setObjectName(QStringLiteral("suggestions-fold"));
            fold->setFlat(true);
            fold->setAutoDefault(false);
            fold->setFixedHeight(34);
            fold->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 0 "
                                               "14px; font-weight: 500; }")
                                    .arg(desktoppalette::adaptiveAccentBlue(this).name()));
            connect(fold, &QPushButton::clicked, this, [this] { m_model.toggleShowAllSuggestions(); });
            card->addRow(fold);
        }
        m_rows->addWidget(card);
    }

    switch (m_model.body()) {
    case DictionaryPageModel::Body::Loading: {
        QWidget *column = stateColumn(60, m_content);
        column->layout()->addWidget(
            stateText(dictionaryText(QStringLiteral("Loading dictionary…"), 13, QFont::Normal, secondary, column)));
        m_rows->addWidget(column);
        break;
    }
    case DictionaryPageModel::Body::Empty: {
        QWidget *column = stateColumn(suggestionsShown ? 32 : 60, m_content);
        column->layout()->addWidget(
            stateText(dictionaryText(QStringLiteral("No words yet"), 14, QFont::DemiBold, QColor(), column)));
        column->layout()->addWidget(stateText(dictionaryText(
            QStringLiteral(
                "Type a name or a word above and press Return.\nVantorix spells it that way on every device."),
            13, QFont::Normal, secondary, column)));
        QColor tertiary = secondary;
        tertiary.setAlphaF(tertiary.alphaF() * 0.7f);
        QLabel *hint = stateText(dictionaryText(QStringLiteral("If syncing keeps failing, sign out and reconnect."), 12,
                                                QFont::Normal, tertiary, column));
        hint->setObjectName(QStringLiteral("dictionary-sync-hint"));
        hint->setToolTip(outsidetext::toolTip(m_model.accountDiagnostics()));
        hint->setContentsMargins(0, 6, 0, 0);
        column->layout()->addWidget(hint);
        m_rows->addWidget(column);
        break;
    }
    case DictionaryPageModel::Body::NoMatch: {
        QWidget *column = stateColumn(60, m_content);
        column->layout()->addWidget(
            stateText(dictionaryText(m_model.noMatchTitle(), 14, QFont::DemiBold, QColor(), column)));
        column->layout()->addWidget(
            stateText(dictionaryText(QStringLiteral("Try fewer letters, or add it with the field above."), 13,
                                     QFont::Normal, secondary, column)));
        m_rows->addWidget(column);
        break;
    }
    case DictionaryPageModel::Body::List: {
        m_rows->addWidget(stateText(new DesktopListSectionTitle(m_model.listTitle(), m_content)));
        auto *card = new DesktopListCard(m_content);
        bool firstRow = true;
        const std::optional<DictionaryWord> &editing = m_model.editingEntry();
        for (const DictionaryWord &entry : m_model.filteredEntries()) {
            if (!std::exchange(firstRow, false))
                card->addRow(new DesktopListDivider(14, card));
            if (editing && editing->id == entry.id) {
                card->addRow(makeEditForm(entry, card));
                continue;
            }
            auto *row = new DictionaryEntryRow(entry, card);
            connect(row, &DictionaryEntryRow::editRequested, this, [this, entry] { m_model.startEditing(entry); });
            connect(row, &DictionaryEntryRow::deleteRequested, this, [this, entry] { m_model.remove(entry); });
            card->addRow(row);
        }
        m_rows->addWidget(card);
        break;
    }
    }
    m_rows->addStretch(1);
}

QWidget *DictionaryPage::makeEditForm(const DictionaryWord &entry, QWidget *parent)
{
    auto *form = new QWidget(parent);
    form->setObjectName(QStringLiteral("dictionary-edit-form"));
    form->setAutoFillBackground(true);
    QPalette wash = form->palette();
    QColor washColour = desktoppalette::adaptiveAccentBlue(this);
    washColour.setAlphaF(0.08f);
    wash.setColor(QPalette::Window, washColour);
    form->setPalette(wash);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    auto *fields = new QHBoxLayout;
    fields->setSpacing(10);
    struct Spec {
        QString label;
        QString placeholder;
        QString text;
    };
    const Spec specs[3] = {{QStringLiteral("Word or phrase"), QStringLiteral("Word or phrase"), m_model.editWord()},
                           {QStringLiteral("Definition"), QStringLiteral("Optional"), m_model.editDefinition()},
                           {QStringLiteral("Replace with"), QStringLiteral("Optional"), m_model.editShortcut()}};
    for (int i = 0; i < 3; ++i) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        QLabel *label = dictionaryText(specs[i].label, 12, QFont::Normal, desktoppalette::secondary(this), form);
        label->setAlignment(Qt::AlignLeft);
        box->addWidget(label);
        auto *field = new QLineEdit(specs[i].text, form);
        field->setPlaceholderText(specs[i].placeholder);
        field->setFixedHeight(28);
        box->addWidget(field);
        fields->addLayout(box, 1);
        m_editFields[i] = field;
    }
    column->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), form);
    auto *save = new QPushButton(QStringLiteral("Save"), form);
    for (QPushButton *b : {cancel, save})
        b->setAutoDefault(false);
    save->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border-radius: 6px; padding: 3px "
                                       "12px; } QPushButton:disabled { background: %2; }")
                            .arg(desktoppalette::accentBlue().name(), desktoppalette::secondary(this).name()));
    save->setEnabled(m_model.canSaveEdit());
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);

    connect(m_editFields[0], &QLineEdit::textEdited, this, [this, save](const QString &text) {
        m_model.setEditWord(text);
        save->setEnabled(m_model.canSaveEdit());
    });
    connect(m_editFields[1], &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setEditDefinition(text); });
    connect(m_editFields[2], &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model.setEditShortcut(text); });
    for (QLineEdit *field : m_editFields)
        connect(field, &QLineEdit::returnPressed, this, [this] { m_model.saveEdit(); });
    connect(save, &QPushButton::clicked, this, [this] { m_model.saveEdit(); });
    connect(cancel, &QPushButton::clicked, this, [this] { m_model.cancelEdit(); });
    Q_UNUSED(entry);
    return form;
}

#include "moc_DictionaryPage.cpp"
