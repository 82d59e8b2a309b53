#include "audio/SpeechEngineModule.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace {
const QString kSpeechEnginesFileName = QStringLiteral("vantorix_speech_engines.so");
} // namespace

SpeechEngineModule::SpeechEngineModule(QStringList moduleFiles)
    : m_module(std::make_shared<ModuleLoader>(
        std::move(moduleFiles), QStringLiteral("[SpeechEngineModule]"),
        QStringLiteral("The level bars follow every sound, not only speech: the speech detector could not be loaded:")))
{}

QStringList SpeechEngineModule::defaultModuleFiles()
{
    QStringList files;
    if (QCoreApplication::instance())
        files << QCoreApplication::applicationDirPath() + QLatin1Char('/') + kSpeechEnginesFileName;
    return files;
}

SpeechBackends SpeechEngineModule::backends()
{
    SpeechBackends backends;
    if (const auto fill = reinterpret_cast<Backends>(m_module->resolve(kBackendsSymbol)))
        fill(&backends);
    return backends;
}

void SpeechEngineModule::preload()
{
    // The loader is shared with the task, so a module object gone meanwhile
    // leaves nothing dangling.
    QThreadPool::globalInstance()->start([module = m_module] { module->library(); });
}

QString SpeechEngineModule::error() const
{
    return m_module->error();
}
