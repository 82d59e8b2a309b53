#include "meetings/views/MeetingDetailView.h"

#include "foundation/OutsideText.h"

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

// The sheet's scrolling column is one plain text: the notes (a heading over
// the summary, a heading over a row per key point or next step), the e-mail
// line, then the heading "Transcript" over a block per segment (its speaker
// and start time, a line break inside the block, then its words). One
// document of as many blocks as a plain text of one line per segment, and no
// widget per section or row: a two-hour meeting has thousands of segments,
// and the widgets around them cost as much as the text. A block is formatted
// (headings bold, bullets and times dimmed, the speaker bold) only when it
// first comes into view.
class MeetingColumnText : public QPlainTextEdit {
public:
    enum class Kind : quint8 { Plain, Heading, Row, Email, EmailFailed, Segment };

    MeetingColumnText(QColor dimmed, QWidget *parent) : QPlainTextEdit(parent), m_dimmed(dimmed) {}

    // The text and, per block in order, what it is.
    void setColumn(const QString &text, QList<Kind> kinds)
    {
        m_kinds = std::move(kinds);
        setPlainText(text);
    }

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
            const int number = block.blockNumber();
            const Kind kind = number < m_kinds.size() ? m_kinds.at(number) : Kind::Plain;
            const QList<QTextLayout::FormatRange> ranges = formatsOf(kind, block.text());
            if (ranges.isEmpty())
                continue;
            block.layout()->setFormats(ranges);
            document()->markContentsDirty(block.position(), block.length());
        }
    }

    static QTextLayout::FormatRange range(qsizetype start, qsizetype length)
    {
        QTextLayout::FormatRange r;
        r.start = int(start);
        r.length = int(length);
        return r;
    }

    QList<QTextLayout::FormatRange> formatsOf(Kind kind, const QString &text) const
    {
        switch (kind) {
        case Kind::Plain:
            return {};
        case Kind::Heading: {
            QTextLayout::FormatRange heading = range(0, text.size());
            heading.format.setFontWeight(QFont::DemiBold);
            if (const QFont f = font(); f.pointSizeF() > 0)
                heading.format.setFontPointSize(f.pointSizeF() * 1.15);
            else if (f.pixelSize() > 0)
                heading.format.setProperty(QTextFormat::FontPixelSize, qRound(f.pixelSize() * 1.15));
            return {heading};
        }
        case Kind::Row: {
            QTextLayout::FormatRange bullet = range(0, 1);
            bullet.format.setForeground(m_dimmed);
            return {bullet};
        }
        case Kind::Email:
        case Kind::EmailFailed: {
            QTextLayout::FormatRange line = range(0, text.size());
            line.format.setForeground(kind == Kind::EmailFailed ? QColor(255, 149, 0) : m_dimmed);
            return {line};
        }
        case Kind::Segment:
            break;
        }
        QList<QTextLayout::FormatRange> ranges;
        qsizetype headingEnd = text.indexOf(QChar::LineSeparator);
        if (headingEnd < 0)
            headingEnd = text.size();
        const qsizetype timeStart = text.lastIndexOf(QLatin1Char(' '), headingEnd - 1) + 1;
        if (timeStart > 2) {
            QTextLayout::FormatRange speaker = range(0, timeStart - 2);
            speaker.format.setFontWeight(QFont::DemiBold);
            ranges << speaker;
        }
        QTextLayout::FormatRange time = range(timeStart, headingEnd - timeStart);
        time.format.setForeground(m_dimmed);
        time.format.setFontFixedPitch(true);
        ranges << time;
        return ranges;
    }

    QColor m_dimmed;
    QList<Kind> m_kinds;
};

// One line of the column: no line break may end its block early.
QString oneBlock(const QString &text)
{
    QString line(text);
    line.replace(QLatin1Char('\n'), QChar::LineSeparator);
    line.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    return line;
}

struct DetailColumn {
    QString text;
    QList<MeetingColumnText::Kind> kinds;

    void add(const QString &line, MeetingColumnText::Kind kind)
    {
        if (!kinds.isEmpty())
            text += QLatin1Char('\n');
        text += line;
        kinds << kind;
    }
    // A section after another starts after an empty line.
    void heading(const QString &title)
    {
        if (!kinds.isEmpty())
            add(QString(), MeetingColumnText::Kind::Plain);
        add(title, MeetingColumnText::Kind::Heading);
    }
};

DetailColumn detailColumn(const VantorixMeeting &m, bool withSegments)
{
    using Kind = MeetingColumnText::Kind;
    DetailColumn column;
    if (m.summary && !m.summary->isEmpty()) {
        column.heading(QStringLiteral("Summary"));
        column.add(oneBlock(*m.summary), Kind::Plain);
    }
    const QString bullet = QStringLiteral("\u2022  ");
    if (!m.key_points.isEmpty()) {
        column.heading(QStringLiteral("Key points"));
        for (const QString &point : m.key_points)
            column.add(bullet + oneBlock(point), Kind::Row);
    }
    if (!m.next_steps.isEmpty()) {
        column.heading(QStringLiteral("Next steps"));
        for (const VantorixMeetingNextStep &step : m.next_steps)
            column.add(bullet + oneBlock(meetingrules::nextStepLine(step)), Kind::Row);
    }
    const meetingrules::EmailLine email = meetingrules::emailLine(m);
    if (!email.text.isEmpty()) {
        if (!column.kinds.isEmpty())
            column.add(QString(), Kind::Plain);
        column.add(QStringLiteral("\u2709 ") + oneBlock(email.text), email.failed ? Kind::EmailFailed : Kind::Email);
    }
    if (!withSegments || !m.segments)
        return column;
    column.heading(QStringLiteral("Transcript"));
    qsizetype size = column.text.size();
    for (const VantorixMeetingSegment &s : *m.segments)
        size += s.text.size() + (s.speaker ? s.speaker->size() : 0) + 16;
    column.text.reserve(size);
    column.kinds.reserve(column.kinds.size() + m.segments->size());
    for (const VantorixMeetingSegment &s : *m.segments) {
        column.text += QLatin1Char('\n');
        if (s.speaker && !s.speaker->isEmpty())
            column.text += QString(*s.speaker).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QStringLiteral("  ");
        column.text += meetinglabels::formatCallDuration(s.start);
        column.text += QChar::LineSeparator;
        // A line break inside the words stays inside its block too.
        column.text += oneBlock(s.text);
        column.kinds << Kind::Segment;
    }
    return column;
}

} // namespace

MeetingDetailView::MeetingDetailView(const MeetingsViewServices &services, const VantorixMeeting &summary,
                                     QWidget *parent)
    : QDialog(parent), m_s(services), m_model({services.store, services.api, services.scheduler, services.copyText,
                                               services.catalogue, services.labels},
                                              summary, this)
{
    setWindowModality(Qt::WindowModal);
    setWindowTitle(outsidetext::windowTitle(summary.displayTitle()));
    resize(720, 680);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    m_title = meetingwidgets::line(QString(), 18, QFont::DemiBold, false, this, 2);
    m_title->setObjectName(QStringLiteral("meeting-detail-title"));
    titles->addWidget(m_title);
    m_facts = meetingwidgets::line(QString(), 12, QFont::Normal, true, this);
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

    // The status row and the transcript's note are made when first needed.
    m_column = column;
    m_text = new MeetingColumnText(desktoppalette::secondary(palette()), this);
    m_text->setObjectName(QStringLiteral("meeting-detail-text"));
    m_text->setAccessibleName(QStringLiteral("Notes and transcript"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_text, 1);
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
    const bool statusRow = meetingrules::showsStatusRow(m);
    if (statusRow && !m_statusRow) {
        m_statusRow = new QWidget(this);
        auto *statusLine = new QHBoxLayout(m_statusRow);
        statusLine->setContentsMargins(0, 0, 0, 0);
        m_status = new MeetingStatusLabel(m_statusRow);
        statusLine->addWidget(m_status);
        m_statusDetail = meetingwidgets::text(QString(), 11, QFont::Normal, true, m_statusRow);
        statusLine->addWidget(m_statusDetail, 1);
        // Under the header and its divider, over the column.
        m_column->insertWidget(m_column->indexOf(m_text), m_statusRow);
    }
    if (m_statusRow) {
        m_statusRow->setVisible(statusRow);
        m_status->setVisible(m.status != QLatin1String("done"));
        m_status->setAppearance(meetingrules::statusAppearance(m, m_s.store.callRecordings().session()));
        m_statusDetail->setText(
            outsidetext::wrappable(m.status_detail.value_or(QString()), outsidetext::kLineCharacters));
        m_statusDetail->setVisible(m.status_detail && !m.status_detail->isEmpty());
    }

    // The column, set again only when what it shows changed.
    const MeetingDetailModel::Transcript transcript = m_model.transcript();
    DetailColumn column = detailColumn(m, transcript == MeetingDetailModel::Transcript::Segments);
    if (column.text != m_shownColumn) {
        m_shownColumn = column.text;
        static_cast<MeetingColumnText *>(m_text)->setColumn(column.text, std::move(column.kinds));
    }

    const bool note = transcript == MeetingDetailModel::Transcript::Loading
        || transcript == MeetingDetailModel::Transcript::Error;
    if (note && !m_transcriptNote) {
        m_transcriptNote = meetingwidgets::text(QString(), 12, QFont::Normal, true, this);
        m_transcriptNote->setObjectName(QStringLiteral("meeting-transcript-note"));
        m_column->insertWidget(m_column->indexOf(m_text) + 1, m_transcriptNote);
    }
    if (m_transcriptNote) {
        m_transcriptNote->setVisible(note);
        if (transcript == MeetingDetailModel::Transcript::Loading)
            m_transcriptNote->setText(QStringLiteral("Loading the transcript\u2026"));
        else if (transcript == MeetingDetailModel::Transcript::Error)
            m_transcriptNote->setText(outsidetext::wrappable(m_model.loadError().value_or(QString())));
        QPalette notePal = m_transcriptNote->palette();
        notePal.setColor(QPalette::WindowText,
                         transcript == MeetingDetailModel::Transcript::Error ? QColor(255, 149, 0)
                                                                             : desktoppalette::secondary(palette()));
        m_transcriptNote->setPalette(notePal);
    }

    m_copyNotes->setEnabled(meetingrules::canCopyNotes(m));
    m_copyTranscript->setEnabled(meetingrules::canCopyTranscript(m));
    m_again->setVisible(meetingrules::canTranscribeAgain(m));
    m_again->setEnabled(!m_model.isBusy());
    m_delete->setEnabled(!m_model.isBusy());
}

#include "moc_MeetingDetailView.cpp"
