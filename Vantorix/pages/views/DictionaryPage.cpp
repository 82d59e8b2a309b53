#include "pages/views/DictionaryPage.h"

#include "pages/DictionaryPageModel.h"
#include "desktop/views/DesktopPalette.h"
#include "foundation/DetachedTask.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kNewWord = QStringLiteral("new");

QLabel *textLabel(const QString &text, QWidget *parent, bool bold = false, bool secondary = false)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    if (bold) {
        QFont f = label->font();
        f.setWeight(QFont::DemiBold);
        label->setFont(f);
    }
    if (secondary) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, desktoppalette::secondary(parent));
        label->setPalette(pal);
    }
    return label;
}

QLabel *sectionTitle(const QString &text, QWidget *parent)
{
    QLabel *label = textLabel(text, parent, true);
    QFont f = label->font();
    f.setPointSizeF(f.pointSizeF() + 1);
    label->setFont(f);
    return label;
}

QPushButton *textButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The first line of a text, at most 80 characters: a suggestion's replacement
// can be a whole paragraph.
QString oneLine(const QString &text)
{
    QString line = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.size() > 80 || line.size() < text.trimmed().size())
        line = line.left(80) + QStringLiteral("…");
    return line;
}

} // namespace

DictionaryPage::DictionaryPage(DictionaryPageModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("dictionary-page"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    QPushButton *home = textButton(QStringLiteral("‹ Home"), this);
    home->setFlat(true);
    connect(home, &QPushButton::clicked, this, [this] { m_model.backToHome(); });
    header->addWidget(home);
    QLabel *title = textLabel(QStringLiteral("Dictionary"), this, true);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);
    header->addWidget(title, 1);
    QPushButton *reload = textButton(QStringLiteral("Reload"), this);
    connect(reload, &QPushButton::clicked, this,
            [this] { startDetached(m_model.retry(), QStringLiteral("[DictionaryPage] reload")); });
    header->addWidget(reload);
    column->addLayout(header);

    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(QStringLiteral("Search or add a word"));
    m_search->setClearButtonEnabled(true);
    m_search->setText(m_model.searchText());
    searchRow->addWidget(m_search, 1);
    m_addSearch = textButton(QStringLiteral("Add to dictionary"), this);
    searchRow->addWidget(m_addSearch);
    column->addLayout(searchRow);
    const auto addSearch = [this] {
        if (m_model.searchText().trimmed().isEmpty())
            return;
        startDetached(m_model.addSearchText(), QStringLiteral("[DictionaryPage] add"));
    };
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model.setSearchText(text); });
    connect(m_search, &QLineEdit::returnPressed, this, addSearch);
    connect(m_addSearch, &QPushButton::clicked, this, addSearch);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_rows = new QVBoxLayout(m_content);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    scroll->setWidget(m_content);
    column->addWidget(scroll, 1);

    connect(&m_model, &DictionaryPageModel::changed, this, &DictionaryPage::rebuild);
    connect(&m_model, &DictionaryPageModel::addingBegun, this, &DictionaryPage::takeDraft);
    rebuild();
    takeDraft();
}

void DictionaryPage::takeDraft()
{
    const std::optional<DictionaryPageModel::Draft> draft = m_model.takeDraft();
    if (!draft)
        return;
    // The form shows below the words, not beside a search.
    m_search->clear();
    m_editing = kNewWord;
    m_draft = QStringList{draft->word, draft->definition, draft->shortcut};
    m_draftFocus = 0;
    rebuild();
}

QWidget *DictionaryPage::newWordForm() const
{
    return m_content->findChild<QWidget *>(QStringLiteral("new-word-form"));
}

QWidget *DictionaryPage::suggestionRow(const QString &id) const
{
    return m_content->findChild<QWidget *>(QStringLiteral("suggestion:") + id);
}

QWidget *DictionaryPage::entryRow(const QString &id) const
{
    return m_content->findChild<QWidget *>(QStringLiteral("entry:") + id);
}

void DictionaryPage::rebuild()
{
    m_addSearch->setEnabled(!m_model.searchText().trimmed().isEmpty());
    // Deleted later: the click that asked for this may come from one of them.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setObjectName(QString());
            w->deleteLater();
        }
        delete item;
    }

    if (m_model.isLoading())
        m_rows->addWidget(textLabel(QStringLiteral("Loading your dictionary…"), m_content, false, true));

    const int suggestionCount = m_model.suggestionCount();
    if (suggestionCount > 0) {
        m_rows->addWidget(sectionTitle(QStringLiteral("Suggested from your clipboard"), m_content));
        for (const ShortcutSuggestion &suggestion : m_model.shownSuggestions())
            m_rows->addWidget(makeSuggestionRow(suggestion));
        if (suggestionCount > DictionaryPageModel::kFoldedSuggestions) {
            const bool unfolded = m_model.suggestionsUnfolded();
            QPushButton *fold = textButton(unfolded ? QStringLiteral("Show fewer")
                                                    : QStringLiteral("Show all %1").arg(suggestionCount),
                                           m_content);
            fold->setObjectName(QStringLiteral("suggestions-fold"));
            fold->setFlat(true);
            connect(fold, &QPushButton::clicked, this, [this, unfolded] { m_model.setSuggestionsUnfolded(!unfolded); });
            m_rows->addWidget(fold, 0, Qt::AlignLeft);
        }
    }

    if (!m_model.searchText().isEmpty()) {
        m_rows->addWidget(sectionTitle(QStringLiteral("Results"), m_content));
        const QList<DictionaryResult> &results = m_model.results();
        if (results.isEmpty())
            m_rows->addWidget(
                textLabel(QStringLiteral("No word matches. Press Enter to add it."), m_content, false, true));
        for (const DictionaryResult &result : results)
            m_rows->addWidget(makeResultRow(result.word, result.definition));
    } else {
        auto *wordsHeader = new QWidget(m_content);
        auto *wordsRow = new QHBoxLayout(wordsHeader);
        wordsRow->setContentsMargins(0, 8, 0, 0);
        wordsRow->addWidget(sectionTitle(QStringLiteral("Your words"), wordsHeader), 1);
        m_newWord = textButton(QStringLiteral("New word"), wordsHeader);
        m_newWord->setObjectName(QStringLiteral("new-word"));
        connect(m_newWord, &QPushButton::clicked, this, [this] { openEditor(kNewWord); });
        wordsRow->addWidget(m_newWord);
        m_rows->addWidget(wordsHeader);
        if (m_editing == kNewWord) {
            QWidget *form = makeEditor({{QStringLiteral("Word or phrase"), QString()},
                                        {QStringLiteral("Definition"), QString()},
                                        {QStringLiteral("Shortcut: the text it expands to (optional)"), QString()}},
                                       [this](QStringList texts) {
                                           const QString word = texts.value(0).trimmed();
                                           const QString definition = texts.value(1).trimmed();
                                           const QString shortcut = texts.value(2);
                                           startDetached(
                                               m_model.add(word, definition.isEmpty() ? word : definition,
                                                           shortcut.isEmpty() ? std::nullopt : std::optional(shortcut)),
                                               QStringLiteral("[DictionaryPage] add"));
                                       });
            form->setObjectName(QStringLiteral("new-word-form"));
            m_rows->addWidget(form);
        }
        const QList<DictionaryWord> entries = m_model.sortedEntries();
        if (entries.isEmpty() && !m_model.isLoading())
            m_rows->addWidget(
                textLabel(QStringLiteral("No words yet. Add one above, or add a suggestion."), m_content, false, true));
        for (const DictionaryWord &entry : entries)
            m_rows->addWidget(makeEntryRow(entry));
    }
    m_rows->addStretch(1);
}

void DictionaryPage::openEditor(const QString &key)
{
    m_editing = key;
    m_draft.clear();
    m_draftFocus = 0;
    rebuild();
}

QWidget *DictionaryPage::makeSuggestionRow(const ShortcutSuggestion &suggestion)
{
    if (m_editing == QStringLiteral("suggestion:") + suggestion.id) {
        const bool word = suggestion.kind == ShortcutSuggestion::Kind::Word;
        QList<std::pair<QString, QString>> fields;
        if (!word)
            fields.append({QStringLiteral("Trigger phrase"), suggestion.triggerPhrase});
        // A secret's text is never shown or edited here.
        if (!suggestion.isSecret)
            fields.append({word ? QStringLiteral("Word") : QStringLiteral("Expands to"), suggestion.replacementText});
        QWidget *editor = makeEditor(fields, [this, suggestion, word](QStringList texts) {
            std::optional<QString> trigger;
            std::optional<QString> replacement;
            if (!word && !texts.value(0).trimmed().isEmpty())
                trigger = texts.value(0).trimmed();
            const QString text = texts.value(word ? 0 : 1);
            if (!suggestion.isSecret && !text.trimmed().isEmpty())
                replacement = text;
            m_model.editSuggestion(suggestion, trigger, replacement);
        });
        editor->setObjectName(QStringLiteral("suggestion:") + suggestion.id);
        return editor;
    }
    auto *row = new QFrame(m_content);
    row->setObjectName(QStringLiteral("suggestion:") + suggestion.id);
    row->setFrameShape(QFrame::StyledPanel);
    auto *line = new QHBoxLayout(row);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const bool word = suggestion.kind == ShortcutSuggestion::Kind::Word;
    texts->addWidget(textLabel(word ? suggestion.replacementText : suggestion.triggerPhrase, row, true));
    const QString detail = word
        ? QStringLiteral("A word you copied %1 times").arg(suggestion.copyCount)
        : QStringLiteral("Expands to “%1”")
              .arg(suggestion.isSecret ? QStringLiteral("••••••") : oneLine(suggestion.replacementText));
    texts->addWidget(textLabel(detail, row, false, true));
    line->addLayout(texts, 1);
    QPushButton *add = textButton(QStringLiteral("Add"), row);
    QPushButton *rename = textButton(word ? QStringLiteral("Edit") : QStringLiteral("Rename"), row);
    QPushButton *dismiss = textButton(QStringLiteral("Dismiss"), row);
    for (QPushButton *b : {add, rename, dismiss})
        line->addWidget(b);
    connect(add, &QPushButton::clicked, this, [this, suggestion] {
        startDetached(m_model.accept(suggestion), QStringLiteral("[DictionaryPage] accept"));
    });
    connect(rename, &QPushButton::clicked, this,
            [this, id = suggestion.id] { openEditor(QStringLiteral("suggestion:") + id); });
    connect(dismiss, &QPushButton::clicked, this, [this, suggestion] { m_model.dismiss(suggestion); });
    return row;
}

QWidget *DictionaryPage::makeEntryRow(const DictionaryWord &entry)
{
    if (m_editing == QStringLiteral("entry:") + entry.id) {
        QWidget *editor = makeEditor({{QStringLiteral("Word or phrase"), entry.word},
                                      {QStringLiteral("Definition"), entry.definition},
                                      {QStringLiteral("Shortcut (optional)"), entry.shortcut.value_or(QString())}},
                                     [this, entry](QStringList texts) {
                                         const QString word = texts.value(0).trimmed();
                                         if (word.isEmpty())
                                             return;
                                         const QString definition = texts.value(1).trimmed();
                                         const QString shortcut = texts.value(2);
                                         startDetached(
                                             m_model.edit(entry, word, definition.isEmpty() ? word : definition,
                                                          shortcut.isEmpty() ? std::nullopt : std::optional(shortcut)),
                                             QStringLiteral("[DictionaryPage] edit"));
                                     });
        editor->setObjectName(QStringLiteral("entry:") + entry.id);
        return editor;
    }
    auto *row = new QFrame(m_content);
    row->setObjectName(QStringLiteral("entry:") + entry.id);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(textLabel(entry.word, row, true));
    if (entry.shortcut)
        texts->addWidget(textLabel(QStringLiteral("→ ") + oneLine(*entry.shortcut), row, false, true));
    else if (entry.definition != entry.word)
        texts->addWidget(textLabel(entry.definition, row, false, true));
    line->addLayout(texts, 1);
    QPushButton *edit = textButton(QStringLiteral("Edit"), row);
    QPushButton *remove = textButton(QStringLiteral("Remove"), row);
    line->addWidget(edit);
    line->addWidget(remove);
    connect(edit, &QPushButton::clicked, this, [this, id = entry.id] { openEditor(QStringLiteral("entry:") + id); });
    connect(remove, &QPushButton::clicked, this,
            [this, entry] { startDetached(m_model.remove(entry), QStringLiteral("[DictionaryPage] remove")); });
    return row;
}

QWidget *DictionaryPage::makeResultRow(const QString &word, const QString &definition)
{
    auto *row = new QWidget(m_content);
    auto *texts = new QVBoxLayout(row);
    texts->setContentsMargins(8, 4, 8, 4);
    texts->setSpacing(2);
    texts->addWidget(textLabel(word, row, true));
    if (definition != word)
        texts->addWidget(textLabel(definition, row, false, true));
    return row;
}

QWidget *DictionaryPage::makeEditor(const QList<std::pair<QString, QString>> &fields,
                                    std::function<void(QStringList)> save)
{
    auto *editor = new QFrame(m_content);
    editor->setFrameShape(QFrame::StyledPanel);
    auto *column = new QVBoxLayout(editor);
    // The page is built again when the list changes under the editor (a
    // suggestion named meanwhile): the typed texts and the focus are kept.
    if (m_draft.size() != fields.size()) {
        m_draft.clear();
        for (const auto &field : fields)
            m_draft << field.second;
        m_draftFocus = 0;
    }
    QList<QLineEdit *> edits;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        auto *edit = new QLineEdit(m_draft.at(i), editor);
        edit->setPlaceholderText(fields.at(i).first);
        column->addWidget(edit);
        edits << edit;
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString &text) {
            if (i < m_draft.size())
                m_draft[i] = text;
        });
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this, i] { m_draftFocus = int(i); });
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *cancel = textButton(QStringLiteral("Cancel"), editor);
    QPushButton *ok = textButton(QStringLiteral("Save"), editor);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    const auto close = [this] { openEditor(QString()); };
    connect(cancel, &QPushButton::clicked, this, close);
    const auto submit = [edits, save, close] {
        QStringList texts;
        for (QLineEdit *edit : edits)
            texts << edit->text();
        save(texts);
        close();
    };
    connect(ok, &QPushButton::clicked, this, submit);
    for (QLineEdit *edit : edits)
        connect(edit, &QLineEdit::returnPressed, this, submit);
    if (!edits.isEmpty())
        edits.value(m_draftFocus, edits.first())->setFocus();
    return editor;
}

#include "moc_DictionaryPage.cpp"
