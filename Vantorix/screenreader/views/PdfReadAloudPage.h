#pragma once
// The desktop window's "Reader" page: the PDF on one side, its text on the
// other with the spoken word marked, and Import PDF, Read and Stop. It paints
// PdfReadAloudModel and stops a reading when it leaves the screen.

#include <QWidget>

class PdfReadAloudModel;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class PdfReadAloudPage : public QWidget {
    Q_OBJECT
public:
    explicit PdfReadAloudPage(PdfReadAloudModel &model, QWidget *parent = nullptr);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void importPdf();

    PdfReadAloudModel &m_model;
    QLabel *m_title = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_read = nullptr;
    QPushButton *m_stop = nullptr;
    QProgressBar *m_progress = nullptr;
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QString m_shownText;
    QString m_shownFile;
    int m_markedWord = -1;
};
