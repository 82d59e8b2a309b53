#include "platform/desktop/linux/ModuleTextRecognizer.h"

#include <QCoreApplication>

namespace {
const QString kModuleRecognitionDomain = QStringLiteral("ScreenContextManager");
const QString kModuleFileName = QStringLiteral("vantorix_text_recognition.so");
} // namespace

ModuleTextRecognizer::ModuleTextRecognizer(QStringList moduleFiles)
    : m_module(std::move(moduleFiles), QStringLiteral("[ModuleTextRecognizer]"),
               QStringLiteral("text recognition is not available:"), [this](QLibrary &library, const QString &file) {
                   const auto factory = reinterpret_cast<Factory>(library.resolve(kFactorySymbol));
                   if (!factory) // QLibrary says "Unknown error" here: name what is missing.
                       return QStringLiteral("%1: no %2 in it").arg(file, QLatin1String(kFactorySymbol));
                   m_loaded.reset(factory());
                   return m_loaded ? QString() : QStringLiteral("%1: made no recogniser").arg(file);
               })
{}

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
    return m_module.isLoaded();
}

QString ModuleTextRecognizer::loadError() const
{
    return m_module.error();
}

RecognitionOutcome ModuleTextRecognizer::recognize(const QImage &image, double minimumTextHeight)
{
    // The first call loads; m_loaded is set, if ever, before it returns.
    TextRecognizer *recognizer = m_module.library() ? m_loaded.get() : nullptr;
    if (!recognizer) {
        RecognitionOutcome out;
        out.error = CaptureError{kModuleRecognitionDomain, 0, QStringLiteral("Text recognition is not available")};
        return out;
    }
    // The recogniser serialises its own calls.
    return recognizer->recognize(image, minimumTextHeight);
}
