#pragma once
// One meeting in full (a window-modal sheet): title and facts, status, then
// one scrolling text of the notes, the e-mail line and the transcript with
// speakers and times, and the copy, transcribe-again and delete buttons.

#include "meetings/MeetingDetailModel.h"
#include "meetings/MeetingsViewServices.h"

#include <QDialog>

class MeetingStatusLabel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

class MeetingDetailView : public QDialog {
    Q_OBJECT
public:
    MeetingDetailView(const MeetingsViewServices &services, const VantorixMeeting &summary, QWidget *parent = nullptr);
    ~MeetingDetailView() override;
    MeetingDetailModel &model() { return m_model; }
    QPushButton *copyNotesButton() const { return m_copyNotes; }
    QPushButton *copyTranscriptButton() const { return m_copyTranscript; }
    QPushButton *transcribeAgainButton() const { return m_again; }
    QPushButton *deleteButton() const { return m_delete; }
    QLabel *factsLabel() const { return m_facts; }
    // The scrolling column: notes, e-mail line and transcript.
    QPlainTextEdit *columnText() const { return m_text; }
    // The transcript's "Loading…" or error line; none until one was needed.
    QLabel *transcriptNote() const { return m_transcriptNote; }
    QWidget *statusRow() const { return m_statusRow; }

Q_SIGNALS:
    void copied(const QString &what);

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void refresh();
    void confirmDelete();

    const MeetingsViewServices &m_s;
    MeetingDetailModel m_model;
    QVBoxLayout *m_column;
    QLabel *m_title;
    QLabel *m_facts;
    QWidget *m_statusRow = nullptr;
    MeetingStatusLabel *m_status = nullptr;
    QLabel *m_statusDetail = nullptr;
    QPlainTextEdit *m_text;
    QLabel *m_transcriptNote = nullptr;
    QPushButton *m_copyNotes;
    QPushButton *m_copyTranscript;
    QPushButton *m_again;
    QPushButton *m_delete;
    bool m_started = false;
    QString m_shownColumn;
};
