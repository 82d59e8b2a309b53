#pragma once
// The dictionary page: a search field that finds words as it is typed and adds
// the typed text as a word, the clipboard's suggestions (three, or all when
// unfolded) to add, rename or dismiss, and the user's words in order, each to
// edit or remove. A form adds a word with its definition and an optional
// shortcut, and opens with the addition a request began (its word in the
// form). It only shows the model and passes the user's choices on.

#include "desktop/DictionaryWord.h"
#include "desktop/ShortcutSuggestion.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <QWidget>

class DictionaryPageModel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class DictionaryPage : public QWidget {
    Q_OBJECT
public:
    explicit DictionaryPage(DictionaryPageModel &model, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    // The row of a suggestion or entry by its id (for tests); none when not shown.
    QWidget *suggestionRow(const QString &id) const;
    QWidget *entryRow(const QString &id) const;
    // The form of a new word while it is open; none otherwise.
    QWidget *newWordForm() const;

private:
    void rebuild();
    // Opens the new word's form with the addition a request began, if any.
    void takeDraft();
    // Opens the editor of a row ("new", "entry:<id>", "suggestion:<id>"); empty: none.
    void openEditor(const QString &key);
    QWidget *makeSuggestionRow(const ShortcutSuggestion &suggestion);
    QWidget *makeEntryRow(const DictionaryWord &entry);
    QWidget *makeResultRow(const QString &word, const QString &definition);
    // Fields (placeholder and first text) with Save and Cancel; Save hands the texts on.
    QWidget *makeEditor(const QList<std::pair<QString, QString>> &fields, std::function<void(QStringList)> save);

    DictionaryPageModel &m_model;
    QLineEdit *m_search = nullptr;
    QPushButton *m_addSearch = nullptr;
    QPushButton *m_newWord = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QWidget *m_content = nullptr;
    QString m_editing; // the row whose editor is open: "new", "entry:<id>" or "suggestion:<id>"
    QStringList m_draft; // the open editor's texts
    int m_draftFocus = 0;
};
