#include "platform/desktop/linux/ModuleTextRecognizer.h"

#include "platform/PlatformLogging.h"
#include "platform/desktop/linux/ModuleLoader.h"

#include <QCoreApplication>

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
    // The library itself stays loaded when its QLibrary goes.
    const auto library = ModuleLoader::loadFirst(m_files, &m_error, [this](QLibrary &library, const QString &file) {
        const auto factory = reinterpret_cast<Factory>(library.resolve(kFactorySymbol));
        if (!factory) // QLibrary says "Unknown error" here: name what is missing.
            return QStringLiteral("%1: no %2 in it").arg(file, QLatin1String(kFactorySymbol));
        m_loaded.reset(factory());
        return m_loaded ? QString() : QStringLiteral("%1: made no recogniser").arg(file);
    });
    if (!library)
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
