#include "screenreader/views/PdfReadAloudPage.h"

#include "screenreader/PdfReadAloudModel.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>

PdfReadAloudPage::PdfReadAloudPage(PdfReadAloudModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("PdfReadAloudPage"));
    auto *column = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    auto *import = new QPushButton(QStringLiteral("Import PDF"), this);
    m_read = new QPushButton(QStringLiteral("Read"), this);
    m_stop = new QPushButton(QStringLiteral("Stop"), this);
    bar->addWidget(m_title, 1);
    bar->addWidget(import);
    bar->addWidget(m_read);
    bar->addWidget(m_stop);
    column->addLayout(bar);
    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setObjectName(QStringLiteral("PdfReadAloudError"));
    m_error->setStyleSheet(QStringLiteral("color: #d0302b;"));
    column->addWidget(m_error);
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(4);
    column->addWidget(m_progress);
    auto *split = new QSplitter(this);
    m_document = new QPdfDocument(this);
    m_view = new QPdfView(split);
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_text = new QPlainTextEdit(split);
    m_text->setObjectName(QStringLiteral("PdfReadAloudText"));
    m_text->setReadOnly(true);
    column->addWidget(split, 1);

    connect(import, &QPushButton::clicked, this, &PdfReadAloudPage::importPdf);
    connect(m_read, &QPushButton::clicked, this, [this] { m_model.read(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { m_model.stop(); });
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
    m_title->setText(m_model.pdfTitle());
    m_error->setText(m_model.errorMessage());
    m_error->setVisible(!m_model.errorMessage().isEmpty());
    m_read->setEnabled(!m_model.isReading());
    m_stop->setEnabled(m_model.isReading());
    m_progress->setValue(int(m_model.progress() * 1000));
    const QString file = m_model.pdfURL() ? m_model.pdfURL()->toLocalFile() : QString();
    if (file != m_shownFile && !m_model.isLoading()) {
        m_shownFile = file;
        m_document->load(file);
    }
    if (m_model.text() != m_shownText) {
        m_shownText = m_model.text();
        m_text->setPlainText(m_shownText);
    }
    QList<QTextEdit::ExtraSelection> marks;
    const int word = m_model.currentWordIndex();
    const QList<WordRange> words = m_model.wordRanges();
    if (word >= 0 && word < words.size()) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(m_text->document());
        mark.cursor.setPosition(words[word].location);
        mark.cursor.setPosition(words[word].end(), QTextCursor::KeepAnchor);
        mark.format.setBackground(QColor::fromRgbF(0.14f, 0.45f, 0.95f, 0.3f));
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
