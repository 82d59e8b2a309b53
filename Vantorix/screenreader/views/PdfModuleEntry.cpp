// The PDF module's entry (vantorix_pdf.so), which screenreader/PdfModule
// resolves at the reader's first PDF: Qt's PDF library and its widgets live
// here, out of the program's start.

#include "screenreader/PdfModule.h"

#include <QPdfDocument>
#include <QPdfView>

extern "C" __attribute__((visibility("default"))) bool vantorix_pdf_page_texts(const QString &path, QStringList *pages)
{
    static_assert(std::is_same_v<decltype(&vantorix_pdf_page_texts), PdfModule::PageTexts>);
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return false;
    for (int i = 0; i < document.pageCount(); ++i)
        pages->append(document.getAllText(i).text());
    return true;
}

// A view of a document's pages, one below the other, fitted to its width;
// the document is the view's own.
extern "C" __attribute__((visibility("default"))) QWidget *vantorix_pdf_make_view(QWidget *parent)
{
    auto *view = new QPdfView(parent);
    view->setDocument(new QPdfDocument(view));
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    return view;
}

// Shows `file` in a view made above (an empty name closes the document).
extern "C" __attribute__((visibility("default"))) void vantorix_pdf_show_file(QWidget *view, const QString &file)
{
    auto *pdf = qobject_cast<QPdfView *>(view);
    if (!pdf || !pdf->document())
        return;
    if (file.isEmpty())
        pdf->document()->close();
    else
        pdf->document()->load(file);
}
