#include "meetings/views/MeetingDetailView.h"

#include "meetings/core/MeetingLabels.h"
#include "meetings/core/MeetingsStore.h"
#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"
#include "settings/views/DesktopPalette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame *detailDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    return line;
}

// Each segment is one block of one plain text: its speaker and start time,
// a line break inside the block, then its words. The text is set whole (a
// block per segment, as many as a plain text of one line per segment), and a
// first line's speaker is drawn bold and its time dimmed only when its block
// first comes into view: a two-hour meeting has thousands of segments, and
// formatting them all when the text is set cost more than showing it.
class TranscriptText : public QPlainTextEdit {
public:
    TranscriptText(QColor dimmed, QWidget *parent) : QPlainTextEdit(parent), m_dimmed(dimmed) {}

protected:
    void paintEvent(QPaintEvent *event) override
    {
        formatBlocksInView();
        QPlainTextEdit::paintEvent(event);
    }

private:
    static constexpr int kFormatted = 1;

    void formatBlocksInView()
    {
        const qreal bottom = viewport()->height();
        const QPointF offset = contentOffset();
        for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
            if (blockBoundingGeometry(block).translated(offset).top() > bottom)
                break;
            if (block.userState() == kFormatted)
                continue;
            block.setUserState(kFormatted);
            block.layout()->setFormats(headingFormats(block.text()));
            document()->markContentsDirty(block.position(), block.length());
        }
    }

    QList<QTextLayout::FormatRange> headingFormats(const QString &text) const
    {
        QList<QTextLayout::FormatRange> ranges;
        qsizetype headingEnd = text.indexOf(QChar::LineSeparator);
        if (headingEnd < 0)
            headingEnd = text.size();
        const qsizetype timeStart = text.lastIndexOf(QLatin1Char(' '), headingEnd - 1) + 1;
        if (timeStart > 2) {
            QTextLayout::FormatRange speaker;
            speaker.start = 0;
            speaker.length = int(timeStart - 2);
            speaker.format.setFontWeight(QFont::DemiBold);
            ranges << speaker;
        }
        QTextLayout::FormatRange time;
        time.start = int(timeStart);
        time.length = int(headingEnd - timeStart);
        time.format.setForeground(m_dimmed);
        time.format.setFontFixedPitch(true);
        ranges << time;
        return ranges;
    }

    QColor m_dimmed;
};

QString joinedTranscript(const QList<VantorixMeetingSegment> &segments)
{
    qsizetype size = 0;
    for (const VantorixMeetingSegment &s : segments)
        size += s.text.size() + (s.speaker ? s.speaker->size() : 0) + 16;
    QString text;
    text.reserve(size);
    for (const VantorixMeetingSegment &s : segments) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        if (s.speaker && !s.speaker->isEmpty())
            text += QString(*s.speaker).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral("  ");
        text += meetinglabels::formatCallDuration(s.start);
        text += QChar::LineSeparator;
        // A line break inside the words stays inside its block too.
        text += QString(s.text).replace(QLatin1Char('\n'), QChar::LineSeparator);
    }
    return text;
}

} // namespace

MeetingDetailView::MeetingDetailView(const MeetingsViewServices &services, const VantorixMeeting &summary,
                                     QWidget *parent)
    : QDialog(parent), m_s(services), m_model({services.store, services.api, services.scheduler, services.copyText,
                                               services.catalogue, services.labels},
                                              summary, this)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(summary.displayTitle());
    resize(720, 680);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    m_title = meetingwidgets::text(QString(), 18, QFont::DemiBold, false, this);
    m_title->setObjectName(QStringLiteral("meeting-detail-title"));
    titles->addWidget(m_title);
    m_facts = meetingwidgets::text(QString(), 12, QFont::Normal, true, this, false);
    m_facts->setObjectName(QStringLiteral("meeting-detail-facts"));
    titles->addWidget(m_facts);
    header->addLayout(titles, 1);
    auto *close = new QToolButton(this);
    close->setText(QStringLiteral("\u2715"));
    close->setAutoRaise(true);
    close->setAccessibleName(QStringLiteral("Close"));
    header->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    column->addLayout(header);
    column->addWidget(detailDivider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 4, 0, 4);
    bodyLayout->setSpacing(14);
    m_statusRow = new QWidget(body);
    auto *statusLine = new QHBoxLayout(m_statusRow);
    statusLine->setContentsMargins(0, 0, 0, 0);
    m_status = new MeetingStatusLabel(m_statusRow);
    statusLine->addWidget(m_status);
    m_statusDetail = meetingwidgets::text(QString(), 11, QFont::Normal, true, m_statusRow);
    statusLine->addWidget(m_statusDetail, 1);
    bodyLayout->addWidget(m_statusRow);
    m_notes = new QWidget(body);
    m_notesLayout = new QVBoxLayout(m_notes);
    m_notesLayout->setContentsMargins(0, 0, 0, 0);
    m_notesLayout->setSpacing(8);
    bodyLayout->addWidget(m_notes);
    m_email = meetingwidgets::text(QString(), 12, QFont::Normal, true, body);
    bodyLayout->addWidget(m_email);
    m_transcriptHeading = meetingwidgets::text(QStringLiteral("Transcript"), 14, QFont::DemiBold, false, body);
    bodyLayout->addWidget(m_transcriptHeading);
    m_transcript = new TranscriptText(desktoppalette::secondary(palette()), body);
    m_transcript->setObjectName(QStringLiteral("meeting-transcript"));
    m_transcript->setReadOnly(true);
    m_transcript->setFrameShape(QFrame::NoFrame);
    m_transcript->setMinimumHeight(320);
    bodyLayout->addWidget(m_transcript, 1);
    m_transcriptNote = meetingwidgets::text(QString(), 12, QFont::Normal, true, body);
    m_transcriptNote->setObjectName(QStringLiteral("meeting-transcript-note"));
    bodyLayout->addWidget(m_transcriptNote);
    bodyLayout->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    column->addWidget(detailDivider(this));

    auto *footer = new QHBoxLayout;
    m_copyNotes = new QPushButton(QStringLiteral("Copy notes"), this);
    m_copyNotes->setObjectName(QStringLiteral("copy-notes-button"));
    m_copyTranscript = new QPushButton(QStringLiteral("Copy transcript"), this);
    m_copyTranscript->setObjectName(QStringLiteral("copy-transcript-button"));
    m_again = new QPushButton(QStringLiteral("Transcribe again"), this);
    m_again->setToolTip(
        QStringLiteral("Transcribes the recording again with your current model. The recording is kept for a week."));
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("delete-meeting-button"));
    for (QPushButton *b : {m_copyNotes, m_copyTranscript, m_again, m_delete})
        b->setAutoDefault(false);
    footer->addWidget(m_copyNotes);
    footer->addWidget(m_copyTranscript);
    footer->addStretch(1);
    footer->addWidget(m_again);
    footer->addWidget(m_delete);
    column->addLayout(footer);

    connect(m_copyNotes, &QPushButton::clicked, &m_model, &MeetingDetailModel::copyNotes);
    connect(m_copyTranscript, &QPushButton::clicked, &m_model, &MeetingDetailModel::copyTranscript);
    connect(m_again, &QPushButton::clicked, &m_model, &MeetingDetailModel::transcribeAgain);
    connect(m_delete, &QPushButton::clicked, this, &MeetingDetailView::confirmDelete);
    connect(&m_model, &MeetingDetailModel::changed, this, &MeetingDetailView::refresh);
    connect(&m_model, &MeetingDetailModel::copied, this, &MeetingDetailView::copied);
    connect(&m_model, &MeetingDetailModel::dismissRequested, this, &QDialog::accept);
    refresh();
}

MeetingDetailView::~MeetingDetailView()
{
    m_model.close();
}

void MeetingDetailView::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        m_model.start();
    }
}

void MeetingDetailView::done(int result)
{
    m_model.close();
    QDialog::done(result);
}

void MeetingDetailView::confirmDelete()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Delete this meeting?"),
                    QStringLiteral("The transcript, the notes and the recording are deleted. This cannot be undone."),
                    QMessageBox::NoButton, this);
    box.setWindowModality(Qt::WindowModal);
    QPushButton *remove = box.addButton(QStringLiteral("Delete meeting"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == remove)
        m_model.deleteMeeting();
}

void MeetingDetailView::refresh()
{
    const VantorixMeeting &m = m_model.meeting();
    m_title->setText(m.displayTitle());
    m_facts->setText(m_model.facts());
    m_statusRow->setVisible(meetingrules::showsStatusRow(m));
    m_status->setVisible(m.status != QLatin1String("done"));
    m_status->setAppearance(meetingrules::statusAppearance(m, m_s.store.callRecordings().session()));
    m_statusDetail->setText(m.status_detail.value_or(QString()));
    m_statusDetail->setVisible(m.status_detail && !m.status_detail->isEmpty());

    // The notes, rebuilt only when they changed.
    const QString notes = meetingrules::meetingNotesText(m, m_model.labels());
    if (notes != m_shownNotes) {
        m_shownNotes = notes;
        while (QLayoutItem *item = m_notesLayout->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const auto section = [this](const QString &heading, const QStringList &lines, bool bullets) {
            m_notesLayout->addWidget(meetingwidgets::text(heading, 14, QFont::DemiBold, false, m_notes));
            for (const QString &line : lines) {
                auto *label = meetingwidgets::text(bullets ? QStringLiteral("\u2022  ") + line : line, 13,
                                                   QFont::Normal, false, m_notes);
                label->setTextInteractionFlags(Qt::TextSelectableByMouse);
                m_notesLayout->addWidget(label);
            }
        };
        if (m.summary && !m.summary->isEmpty())
            section(QStringLiteral("Summary"), {*m.summary}, false);
        if (!m.key_points.isEmpty())
            section(QStringLiteral("Key points"), m.key_points, true);
        if (!m.next_steps.isEmpty()) {
            QStringList steps;
            for (const VantorixMeetingNextStep &step : m.next_steps)
                steps << meetingrules::nextStepLine(step);
            section(QStringLiteral("Next steps"), steps, true);
        }
    }

    const meetingrules::EmailLine email = meetingrules::emailLine(m);
    m_email->setText(email.text.isEmpty() ? QString() : QStringLiteral("\u2709 ") + email.text);
    m_email->setVisible(!email.text.isEmpty());
    QPalette pal = m_email->palette();
    pal.setColor(QPalette::WindowText, email.failed ? QColor(255, 149, 0) : desktoppalette::secondary(palette()));
    m_email->setPalette(pal);

    const MeetingDetailModel::Transcript transcript = m_model.transcript();
    const bool segments = transcript == MeetingDetailModel::Transcript::Segments;
    m_transcriptHeading->setVisible(segments);
    m_transcript->setVisible(segments);
    if (segments && m.segments != m_shownSegments) {
        m_shownSegments = m.segments;
        m_transcript->setPlainText(joinedTranscript(*m.segments));
    }
    m_transcriptNote->setVisible(transcript == MeetingDetailModel::Transcript::Loading
                                 || transcript == MeetingDetailModel::Transcript::Error);
    if (transcript == MeetingDetailModel::Transcript::Loading)
        m_transcriptNote->setText(QStringLiteral("Loading the transcript\u2026"));
    else if (transcript == MeetingDetailModel::Transcript::Error)
        m_transcriptNote->setText(m_model.loadError().value_or(QString()));
    QPalette notePal = m_transcriptNote->palette();
    notePal.setColor(QPalette::WindowText,
                     transcript == MeetingDetailModel::Transcript::Error ? QColor(255, 149, 0)
                                                                         : desktoppalette::secondary(palette()));
    m_transcriptNote->setPalette(notePal);

    m_copyNotes->setEnabled(meetingrules::canCopyNotes(m));
    m_copyTranscript->setEnabled(meetingrules::canCopyTranscript(m));
    m_again->setVisible(meetingrules::canTranscribeAgain(m));
    m_again->setEnabled(!m_model.isBusy());
    m_delete->setEnabled(!m_model.isBusy());
}

#include "moc_MeetingDetailView.cpp"
