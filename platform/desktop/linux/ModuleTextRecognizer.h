#pragma once
// Text recognition from a module loaded at its first use: the recogniser and
// the libraries it needs (tesseract, its image formats and their network and
// compression libraries, about thirty) stay out of the program's start and
// memory until something is first read off the screen. The module is looked
// for at each of the given files in turn and kept for the rest of the run; a
// module that cannot be loaded answers every recognition with the error
// "Text recognition is not available" and says why once in the log.
//
// The module exports one C function, kFactorySymbol, that returns a new
// recogniser the caller owns. Calls are serialised; the first one loads.

#include "platform/desktop/TextRecognizer.h"
#include "platform/linux/ModuleLoader.h"

#include <QStringList>
#include <memory>

class ModuleTextRecognizer : public TextRecognizer {
public:
    static constexpr const char *kFactorySymbol = "vantorix_make_text_recognizer";
    using Factory = TextRecognizer *(*)();

    explicit ModuleTextRecognizer(QStringList moduleFiles = defaultModuleFiles());
    ~ModuleTextRecognizer() override;

    RecognitionOutcome recognize(const QImage &image, double minimumTextHeight) override;

    // Beside the program only (the build puts it there too).
    static QStringList defaultModuleFiles();
    // Whether the module is loaded (after a first recognition).
    bool isLoaded() const;
    // Why it could not be loaded; empty while it is loaded or not yet tried.
    QString loadError() const;

private:
    ModuleLoader m_module;
    std::unique_ptr<TextRecognizer> m_loaded; // set by the module's check, once
};
