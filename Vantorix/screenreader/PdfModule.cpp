#include "screenreader/PdfModule.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>

namespace {
const QString kPdfModuleFileName = QStringLiteral("vantorix_pdf.so");
} // namespace

PdfModule::PdfModule(QStringList moduleFiles)
    : m_module(std::move(moduleFiles), QStringLiteral("[PdfModule]"), QStringLiteral("PDF documents cannot be opened:"))
{}

QStringList PdfModule::defaultModuleFiles()
{
    QStringList files;
    if (QCoreApplication::instance())
        files << QCoreApplication::applicationDirPath() + QLatin1Char('/') + kPdfModuleFileName;
    return files;
}

void *PdfModule::resolve(const char *symbol)
{
    return m_module.resolve(symbol);
}

QString PdfModule::error() const
{
    return m_module.error();
}

std::optional<QStringList> PdfModule::pageTexts(const QString &path)
{
    // A FIFO or a device is never handed to the document library.
    if (!regularfile::isRegular(path))
        return std::nullopt;
    const auto texts = reinterpret_cast<PageTexts>(resolve(kPageTextsSymbol));
    QStringList pages;
    if (!texts || !texts(path, &pages))
        return std::nullopt;
    return pages;
}
