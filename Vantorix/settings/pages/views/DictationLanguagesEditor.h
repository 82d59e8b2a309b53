#pragma once
// The "Languages" block of the language pane: the chosen languages as chips,
// the "Add language" menu, and the suggestions "Use system languages (…)" and
// "Detect any language". DictationLanguagesEditorModel decides.

#include <QWidget>

class DictationLanguagesEditorModel;
class LanguageChip;
class QLabel;
class QPushButton;
class QToolButton;

class DictationLanguagesEditor : public QWidget {
    Q_OBJECT
public:
    // Takes the model over.
    explicit DictationLanguagesEditor(DictationLanguagesEditorModel *model, QWidget *parent = nullptr);

    DictationLanguagesEditorModel &model() const { return *m_model; }
    QToolButton *addMenuButton() const { return m_add; }
    QList<LanguageChip *> chips() const;
    QPushButton *systemLanguagesButton() const { return m_system; }
    QPushButton *detectAnyButton() const { return m_any; }
    QLabel *subtitle() const { return m_subtitle; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    DictationLanguagesEditorModel *m_model;
    QLabel *m_subtitle;
    QToolButton *m_add;
    QWidget *m_chips;
    QPushButton *m_system;
    QPushButton *m_any;
};
