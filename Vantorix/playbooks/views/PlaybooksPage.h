#pragma once
// The playbooks page of the desktop window: it paints PlaybooksPageModel
// (the list with its inline name row, or one opened playbook with its details
// and examples) and hands every action to it. Each time the page comes on
// screen the model loads the list again.

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class PlaybooksPageModel;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

class PlaybooksPage : public QWidget {
    Q_OBJECT
public:
    explicit PlaybooksPage(PlaybooksPageModel &model, QWidget *parent = nullptr);
    PlaybooksPageModel &model() const { return m_model; }
    // The open delete question, if any.
    QMessageBox *deleteQuestion() const { return m_question; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void updateButtons();
    void showDeleteQuestion();
    QWidget *makeHeader();
    QWidget *makeList();
    QWidget *makeInlineRow();
    QWidget *makeLoading();
    QWidget *makeError();
    QWidget *makeEmpty();
    QWidget *makeOpened();
    QWidget *makeSummary();
    QWidget *makeDetailsForm();
    QWidget *makeExamples();

    PlaybooksPageModel &m_model;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_header;
    QScrollArea *m_scroll;
    bool m_rebuildPending = false;
    QPointer<QMessageBox> m_question;
    // Buttons whose enabled state follows typed text.
    QPointer<QAbstractButton> m_commitName, m_saveDetails, m_addExample, m_saveExample;
    bool m_focusName = false;
};
