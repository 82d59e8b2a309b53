#pragma once
// The desktop window's "Reader" page: the header with "Import PDF" and
// "Open", a card with the document's name, its counts, the Read/Stop button
// and the progress line, the model's message, and then either the empty
// state with "Choose PDF" or the PDF beside its text with the spoken word
// marked. It paints PdfReadAloudModel and stops a reading when it leaves the
// screen.

#include "screenreader/PdfModule.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class PdfReadAloudModel;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class PdfReadAloudPage : public QWidget {
    Q_OBJECT
public:
    // `open`: opens the chosen file in the desktop's own viewer.
    PdfReadAloudPage(PdfReadAloudModel &model, std::function<void(const QUrl &)> open = {}, QWidget *parent = nullptr);

    // The counts line: "3 pages · 1,204 words".
    static QString countsLine(int pages, qsizetype words);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void importPdf();

    PdfReadAloudModel &m_model;
    std::function<void(const QUrl &)> m_open;
    QPushButton *m_openButton = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_counts = nullptr;
    QPushButton *m_read = nullptr;
    QWidget *m_progress = nullptr;
    QWidget *m_card = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_error = nullptr;
    QStackedWidget *m_content = nullptr;
    // The PDF module's view of the document's pages, and its call that shows a
    // file there; a note saying why when the module cannot be loaded.
    using ShowFile = void (*)(QWidget *view, const QString &file);
    PdfModule m_pdf;
    QWidget *m_view = nullptr;
    ShowFile m_showFile = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QString m_shownText;
    QString m_shownFile;
    bool m_shownEmpty = false;
    int m_markedWord = -1;
};
