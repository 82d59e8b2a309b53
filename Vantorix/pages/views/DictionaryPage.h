#pragma once
// The dictionary page: the header (title, the count of words and phrases, the
// search and Sync), the composer ("Add a word or phrase", "Replace with…" and
// its second row, Add), then in a scrolled column the clipboard's suggestions
// ("Seen in what you copy", three until unfolded) and the words ("All words",
// or the matches of a search), one of them replaced by its edit form while it
// is edited. It only shows DictionaryPageModel and passes the user's choices
// on. Its making begins the model's first visit; the window keeps the page
// and begins a visit at each later showing, which starts the composer, the
// edit form and the unfolded suggestions afresh.

#include "pages/DictionaryPageModel.h"

#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <optional>

class DesktopPageHeader;
class HeaderIconButton;

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SearchIconField;

class DictionaryPage : public QWidget {
    Q_OBJECT
public:
    explicit DictionaryPage(DictionaryPageModel &model, QWidget *parent = nullptr);

    SearchIconField *searchField() const { return m_search; }
    HeaderIconButton *syncButton() const { return m_sync; }
    DesktopPageHeader *header() const { return m_header; }
    // The composer: its first field is the word, then the replacement's.
    QWidget *newWordForm() const { return m_composer; }
    QLineEdit *wordField() const { return m_wordField; }
    QLineEdit *replacementField() const { return m_replacementField; }
    QWidget *replacementRow() const { return m_replacementRow; }
    QPushButton *replaceButton() const { return m_replaceButton; }
    QPushButton *addButton() const { return m_addButton; }
    // The row of a suggestion or entry by its id (for tests); none when not shown.
    QWidget *suggestionRow(const QString &id) const;
    QWidget *entryRow(const QString &id) const;
    // The open edit form; none while no entry is edited.
    QWidget *editForm() const;
    // The scrolled column's section titles and state texts, top to bottom.
    QStringList shownTexts() const;

private:
    void rebuild();
    void applyComposer();
    void focusField(DictionaryPageModel::Field field);
    QWidget *makeEditForm(const DictionaryWord &entry, QWidget *parent);
    void paintComposerOutline();

    DictionaryPageModel &m_model;
    DesktopPageHeader *m_header;
    SearchIconField *m_search;
    HeaderIconButton *m_sync;
    QFrame *m_composer;
    QLineEdit *m_wordField;
    QPushButton *m_replaceButton;
    QPushButton *m_addButton;
    QWidget *m_replacementDivider;
    QWidget *m_replacementRow;
    QLineEdit *m_replacementField;
    QWidget *m_content;
    QVBoxLayout *m_rows;
    QPointer<QLineEdit> m_editFields[3];
    std::optional<bool> m_outlineFocused; // the composer's outline as last drawn
};
