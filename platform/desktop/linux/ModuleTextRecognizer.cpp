#include "platform/desktop/linux/ModuleTextRecognizer.h"

#include "platform/PlatformLogging.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kModuleRecognitionDomain = QStringLiteral("ScreenContextManager");
const QString kModuleFileName = QStringLiteral("vantorix_text_recognition.so");
} // namespace

ModuleTextRecognizer::ModuleTextRecognizer(QStringList moduleFiles) : m_files(std::move(moduleFiles)) {}

// The recogniser goes before its module would; the module itself stays
// loaded for the rest of the run (its code may still be on a stack).
ModuleTextRecognizer::~ModuleTextRecognizer() = default;

QStringList ModuleTextRecognizer::defaultModuleFiles()
{
    QStringList files;
    if (QCoreApplication::instance())
        files << QCoreApplication::applicationDirPath() + QLatin1Char('/') + kModuleFileName;
    return files;
}

QString ModuleTextRecognizer::untrustedReason(const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QStringLiteral("%1: cannot be read").arg(file);
    // Code loaded into the program is the user's own (or the system's), and
    // nobody else may change it.
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return QStringLiteral("%1: refused, another user owns it").arg(file);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1: refused, other users can write it").arg(file);
    return {};
}

bool ModuleTextRecognizer::isLoaded() const
{
    std::lock_guard lock(m_mutex);
    return m_loaded != nullptr;
}

QString ModuleTextRecognizer::loadError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void ModuleTextRecognizer::load()
{
    m_tried = true;
    QStringList reasons;
    for (const QString &file : m_files) {
        if (!QFileInfo::exists(file)) {
            reasons << QStringLiteral("%1: no such file").arg(file);
            continue;
        }
        if (const QString refused = untrustedReason(file); !refused.isEmpty()) {
            reasons << refused;
            continue;
        }
        QLibrary library(file);
        if (!library.load()) {
            reasons << library.errorString();
            continue;
        }
        const auto factory = reinterpret_cast<Factory>(library.resolve(kFactorySymbol));
        if (!factory) {
            // QLibrary says "Unknown error" here: name what is missing.
            reasons << QStringLiteral("%1: no %2 in it").arg(file, QLatin1String(kFactorySymbol));
            continue;
        }
        m_loaded.reset(factory());
        if (m_loaded)
            return;
        reasons << QStringLiteral("%1: made no recogniser").arg(file);
    }
    m_error = reasons.isEmpty() ? QStringLiteral("no module file given") : reasons.join(QStringLiteral("; "));
    qCWarning(lcPlatform).noquote() << "[ModuleTextRecognizer] text recognition is not available:" << m_error;
}

RecognitionOutcome ModuleTextRecognizer::recognize(const QImage &image, double minimumTextHeight)
{
    TextRecognizer *recognizer = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (!m_tried)
            load();
        recognizer = m_loaded.get();
    }
    if (!recognizer) {
        RecognitionOutcome out;
        out.error = CaptureError{kModuleRecognitionDomain, 0, QStringLiteral("Text recognition is not available")};
        return out;
    }
    // The recogniser serialises its own calls.
    return recognizer->recognize(image, minimumTextHeight);
}
