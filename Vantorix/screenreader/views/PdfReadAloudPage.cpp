#include "screenreader/views/PdfReadAloudPage.h"

#include "screenreader/PdfReadAloudModel.h"
#include "settings/views/DesktopPageHeader.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

const QColor kAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
const QString kNoText = QStringLiteral("No selectable text found.");

QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString filledButton(const QColor &tint)
{
    return QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px; "
                          "padding: 5px 12px; font-weight: 600; }"
                          "QPushButton:disabled { background: %2; color: rgba(255, 255, 255, 160); }")
        .arg(tint.name(), tint.lighter(150).name());
}

} // namespace

QString PdfReadAloudPage::countsLine(int pages, qsizetype words)
{
    return QString::number(pages) + QStringLiteral(" pages · ") + QLocale().toString(qlonglong(words))
        + QStringLiteral(" words");
}

PdfReadAloudPage::PdfReadAloudPage(PdfReadAloudModel &model, std::function<void(const QUrl &)> open, QWidget *parent)
    : QWidget(parent), m_model(model), m_open(std::move(open))
{
    setObjectName(QStringLiteral("PdfReadAloudPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(18);

    // The header with its buttons.
    auto *trailing = new QWidget;
    auto *buttons = new QHBoxLayout(trailing);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(10);
    auto *import = new QPushButton(QStringLiteral("Import PDF"), trailing);
    import->setStyleSheet(filledButton(kAccent));
    m_openButton = new QPushButton(QStringLiteral("Open"), trailing);
    buttons->addWidget(import);
    buttons->addWidget(m_openButton);
    column->addWidget(new DesktopPageHeader(
        {QStringLiteral("Reader"),
         QStringLiteral("Import a PDF, read it aloud with the local voice, and follow the highlighted word."),
         std::nullopt,
         {},
         trailing},
        this));

    // The controls card and its progress line.
    m_card = new QFrame(this);
    m_card->setObjectName(QStringLiteral("PdfReadAloudCard"));
    m_card->setStyleSheet(QStringLiteral("#PdfReadAloudCard { background: rgba(127, 127, 127, 28); "
                                         "border: 1px solid rgba(127, 127, 127, 40); border-radius: 12px; }"));
    auto *row = new QHBoxLayout(m_card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_title = plainLabel(QString(), m_card);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(13);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_counts = plainLabel(QString(), m_card);
    m_counts->setObjectName(QStringLiteral("PdfReadAloudCounts"));
    m_counts->setStyleSheet(QStringLiteral("color: palette(mid);"));
    names->addWidget(m_title);
    names->addWidget(m_counts);
    row->addLayout(names);
    row->addStretch(1);
    m_read = new QPushButton(QStringLiteral("Read"), m_card);
    m_read->setFixedWidth(92);
    row->addWidget(m_read);
    m_progress = new QWidget(m_card);
    m_progress->setObjectName(QStringLiteral("PdfReadAloudProgress"));
    m_progress->setStyleSheet(QStringLiteral("background: %1;").arg(kAccent.name()));
    m_progress->setFixedHeight(2);
    column->addWidget(m_card);

    // The model's message.
    m_banner = new QFrame(this);
    m_banner->setObjectName(QStringLiteral("PdfReadAloudBanner"));
    m_banner->setStyleSheet(QStringLiteral("#PdfReadAloudBanner { background: rgba(255, 149, 0, 26); "
                                           "border-radius: 10px; }"));
    auto *banner = new QHBoxLayout(m_banner);
    banner->setContentsMargins(10, 10, 10, 10);
    banner->setSpacing(8);
    auto *warning = plainLabel(QStringLiteral("⚠"), m_banner);
    warning->setStyleSheet(QStringLiteral("color: #ff9500;"));
    banner->addWidget(warning);
    m_error = plainLabel(QString(), m_banner);
    m_error->setObjectName(QStringLiteral("PdfReadAloudError"));
    m_error->setWordWrap(true);
    banner->addWidget(m_error, 1);
    column->addWidget(m_banner);

    // The empty state, or the document and its text.
    m_content = new QStackedWidget(this);
    auto *empty = new QFrame(m_content);
    empty->setObjectName(QStringLiteral("PdfReadAloudEmpty"));
    empty->setStyleSheet(QStringLiteral("#PdfReadAloudEmpty { background: rgba(127, 127, 127, 20); "
                                        "border-radius: 16px; }"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(16);
    emptyColumn->addStretch(1);
    auto *heading = plainLabel(QStringLiteral("Import a PDF"), empty);
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(18);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(heading);
    auto *explanation = plainLabel(
        QStringLiteral("Vantorix will extract selectable text and read it aloud on this computer."), empty);
    explanation->setAlignment(Qt::AlignCenter);
    explanation->setWordWrap(true);
    emptyColumn->addWidget(explanation);
    auto *choose = new QPushButton(QStringLiteral("Choose PDF"), empty);
    choose->setStyleSheet(filledButton(kAccent));
    emptyColumn->addWidget(choose, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_content->addWidget(empty);

    auto *panes = new QWidget(m_content);
    auto *side = new QHBoxLayout(panes);
    side->setContentsMargins(0, 0, 0, 0);
    side->setSpacing(16);
    // The pages come from the PDF module, opened when the page is first made.
    using MakeView = QWidget *(*)(QWidget * parent);
    if (const auto make = reinterpret_cast<MakeView>(m_pdf.resolve(PdfModule::kMakeViewSymbol)))
        m_view = make(panes);
    m_showFile = reinterpret_cast<ShowFile>(m_pdf.resolve(PdfModule::kShowFileSymbol));
    if (!m_view || !m_showFile) {
        auto *missing = new QLabel(
            QStringLiteral("The PDF's pages cannot be shown: its PDF reader could not be loaded (%1).")
                .arg(m_pdf.error()),
            panes);
        missing->setTextFormat(Qt::PlainText);
        missing->setWordWrap(true);
        missing->setAlignment(Qt::AlignCenter);
        delete m_view;
        m_view = missing;
        m_showFile = nullptr;
    }
    m_view->setMinimumWidth(320);
    m_text = new QPlainTextEdit(panes);
    m_text->setObjectName(QStringLiteral("PdfReadAloudText"));
    m_text->setReadOnly(true);
    m_text->setMinimumWidth(360);
    QFont textFont = m_text->font();
    textFont.setPointSizeF(12);
    m_text->setFont(textFont);
    m_text->document()->setDocumentMargin(22);
    side->addWidget(m_view, 1);
    side->addWidget(m_text, 1);
    m_content->addWidget(panes);
    column->addWidget(m_content, 1);

    connect(import, &QPushButton::clicked, this, &PdfReadAloudPage::importPdf);
    connect(choose, &QPushButton::clicked, this, &PdfReadAloudPage::importPdf);
    connect(m_openButton, &QPushButton::clicked, this, [this] {
        if (m_open && m_model.pdfURL())
            m_open(*m_model.pdfURL());
    });
    connect(m_read, &QPushButton::clicked, this, [this] {
        if (m_model.isReading())
            m_model.stop();
        else
            m_model.read();
    });
    connect(&m_model, &PdfReadAloudModel::changed, this, &PdfReadAloudPage::refresh);
    refresh();
}

void PdfReadAloudPage::importPdf()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Import PDF"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("PDF documents (*.pdf)"));
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        startDetached(m_model.load(QUrl::fromLocalFile(file)), QStringLiteral("[PdfReadAloudPage] import"));
    });
    // Window-modal, without blocking: the choice arrives through fileSelected.
    dialog->open();
}

void PdfReadAloudPage::refresh()
{
    const bool chosen = m_model.pdfURL().has_value();
    m_openButton->setVisible(chosen && m_open);
    m_title->setText(m_model.pdfTitle());
    m_counts->setText(countsLine(m_model.pageCount(), m_model.wordRanges().size()));
    m_error->setText(m_model.errorMessage());
    m_banner->setVisible(!m_model.errorMessage().isEmpty());
    const bool reading = m_model.isReading();
    m_read->setText(reading ? QStringLiteral("Stop") : QStringLiteral("Read"));
    m_read->setStyleSheet(filledButton(reading ? QColor(0xd0, 0x30, 0x2b) : kAccent));
    m_read->setEnabled(reading || m_model.canRead());
    m_progress->setGeometry(0, m_card->height() - 2, int(m_model.progress() * m_card->width()), 2);
    m_progress->setVisible(m_model.progress() > 0);
    m_progress->raise();
    m_content->setCurrentIndex(chosen ? 1 : 0);

    const QString file = chosen ? m_model.pdfURL()->toLocalFile() : QString();
    if (file != m_shownFile && !m_model.isLoading()) {
        m_shownFile = file;
        if (m_showFile)
            m_showFile(m_view, file);
    }
    // The model's text as it is: its word offsets count in it.
    const bool empty = m_model.text().isEmpty();
    if (m_model.text() != m_shownText || empty != m_shownEmpty) {
        m_shownText = m_model.text();
        m_shownEmpty = empty;
        m_text->setPlainText(empty ? kNoText : m_shownText);
    }
    QList<QTextEdit::ExtraSelection> marks;
    const int word = m_model.currentWordIndex();
    const QList<WordRange> words = m_model.wordRanges();
    const int length = m_text->document()->characterCount() - 1;
    if (!empty && word >= 0 && word < words.size() && words[word].end() <= length) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_text->document());
        mark.cursor.setPosition(words[word].location);
        mark.cursor.setPosition(words[word].end(), QTextCursor::KeepAnchor);
        mark.format.setBackground(QColor(255, 204, 0, 140));
        mark.format.setForeground(Qt::black);
        mark.format.setFontWeight(QFont::DemiBold);
        marks.append(mark);
        QTextCursor visible = mark.cursor;
        visible.clearSelection();
        m_text->setTextCursor(visible);
        m_text->ensureCursorVisible();
    }
    m_text->setExtraSelections(marks);
    const int marked = marks.isEmpty() ? -1 : word;
    if (marked != m_markedWord) {
        m_markedWord = marked;
        if (marked >= 0)
            verboseLog(QStringLiteral("[PdfReadAloudPage] word %1 marked").arg(marked));
    }
}

void PdfReadAloudPage::hideEvent(QHideEvent *event)
{
    m_model.stop();
    QWidget::hideEvent(event);
}

#include "moc_PdfReadAloudPage.cpp"
