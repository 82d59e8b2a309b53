#include "screenreader/PdfModule.h"

#include "platform/PlatformLogging.h"
#include "platform/desktop/linux/ModuleLoader.h"

#include <QCoreApplication>

namespace {
const QString kPdfModuleFileName = QStringLiteral("vantorix_pdf.so");
} // namespace

PdfModule::PdfModule(QStringList moduleFiles) : m_files(std::move(moduleFiles)) {}

QStringList PdfModule::defaultModuleFiles()
{
    QStringList files;
    if (QCoreApplication::instance())
        files << QCoreApplication::applicationDirPath() + QLatin1Char('/') + kPdfModuleFileName;
    return files;
}

void PdfModule::load()
{
    m_tried = true;
    m_library = ModuleLoader::loadFirst(m_files, &m_error);
    if (!m_library)
        qCWarning(lcPlatform).noquote() << "[PdfModule] PDF documents cannot be opened:" << m_error;
}

void *PdfModule::resolve(const char *symbol)
{
    std::lock_guard lock(m_mutex);
    if (!m_tried)
        load();
    if (!m_library)
        return nullptr;
    void *found = reinterpret_cast<void *>(m_library->resolve(symbol));
    if (!found && m_error.isEmpty()) {
        m_error = QStringLiteral("%1: no %2 in it").arg(m_library->fileName(), QLatin1String(symbol));
        qCWarning(lcPlatform).noquote() << "[PdfModule]" << m_error;
    }
    return found;
}

QString PdfModule::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

std::optional<QStringList> PdfModule::pageTexts(const QString &path)
{
    const auto texts = reinterpret_cast<PageTexts>(resolve(kPageTextsSymbol));
    QStringList pages;
    if (!texts || !texts(path, &pages))
        return std::nullopt;
    return pages;
}
