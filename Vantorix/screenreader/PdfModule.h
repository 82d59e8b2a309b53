#pragma once
// Qt's PDF library in a module of its own (vantorix_pdf.so), opened at the
// first PDF the reader imports or the first showing of its page: Qt Pdf,
// its widgets and their OpenJPEG and OpenMP libraries cost a start nothing
// until then. The module is looked for at each of the given files in turn
// (beside the program, where the build puts it), never one another user owns
// or can write (ModuleLoader), and stays loaded for the rest of the run. One that cannot be
// loaded says why once in the log, and every question answers as the
// feature's own failure (`error()` names the reason).
//
// The module exports plain functions: the pages' texts of a file, and, for the
// reader's page (views/), a widget that shows a file's pages.

#include "platform/linux/ModuleLoader.h"

#include <QStringList>

#include <optional>

class PdfModule {
public:
    static constexpr const char *kPageTextsSymbol = "vantorix_pdf_page_texts";
    static constexpr const char *kMakeViewSymbol = "vantorix_pdf_make_view";
    static constexpr const char *kShowFileSymbol = "vantorix_pdf_show_file";
    // Fills `pages` with each page's text; false when the file is no PDF the
    // library can open.
    using PageTexts = bool (*)(const QString &path, QStringList *pages);

    explicit PdfModule(QStringList moduleFiles = defaultModuleFiles());

    // Beside the program only.
    static QStringList defaultModuleFiles();

    // The texts of a PDF's pages, or none when it is not a PDF (or the module
    // is missing). Any thread.
    std::optional<QStringList> pageTexts(const QString &path);
    // One of the module's functions, loading it at the first call; null when
    // the module cannot be loaded or lacks it. Any thread.
    void *resolve(const char *symbol);
    // Why the module could not be loaded; empty while it is, or not tried yet.
    QString error() const;

private:
    ModuleLoader m_module;
};
