#pragma once
// One meeting in full (a window-modal sheet): title and facts, status, the
// notes, the e-mail line, the transcript with speakers and times, and the
// copy, transcribe-again and delete buttons.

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
    QPlainTextEdit *transcriptText() const { return m_transcript; }
    QLabel *transcriptNote() const { return m_transcriptNote; }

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
    QLabel *m_title;
    QLabel *m_facts;
    QWidget *m_statusRow;
    MeetingStatusLabel *m_status;
    QLabel *m_statusDetail;
    QWidget *m_notes;
    QVBoxLayout *m_notesLayout;
    QLabel *m_email;
    QLabel *m_transcriptHeading;
    QPlainTextEdit *m_transcript;
    QLabel *m_transcriptNote;
    QPushButton *m_copyNotes;
    QPushButton *m_copyTranscript;
    QPushButton *m_again;
    QPushButton *m_delete;
    bool m_started = false;
    std::optional<QList<VantorixMeetingSegment>> m_shownSegments;
    QString m_shownNotes;
};
