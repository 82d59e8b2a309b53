#include "platform/audio/SoundModule.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <mutex>

namespace {

const QString kFileName = QStringLiteral("vantorix_sound.so");

std::shared_ptr<ModuleLoader> makeLoader(QStringList files)
{
    return std::make_shared<ModuleLoader>(
        std::move(files), QStringLiteral("[SoundModule]"),
        QStringLiteral("Recording, the cues and spoken clips cannot be used: the sound module could not be loaded:"),
        [](QLibrary &library, const QString &file) {
            return library.resolve(SoundBackend::kEntrySymbol)
                ? QString()
                : QStringLiteral("%1: no %2 in it").arg(file, QLatin1String(SoundBackend::kEntrySymbol));
        });
}

} // namespace

SoundModule::SoundModule()
{
    // One loader for the run's own module: dlopen shares the library anyway,
    // and its failure is said once.
    static std::mutex mutex;
    static std::weak_ptr<ModuleLoader> shared;
    std::lock_guard lock(mutex);
    m_loader = shared.lock();
    if (!m_loader) {
        m_loader = makeLoader(defaultModuleFiles());
        shared = m_loader;
    }
}

SoundModule::SoundModule(QStringList files) : m_loader(makeLoader(std::move(files))) {}

QStringList SoundModule::defaultModuleFiles()
{
    QStringList files;
    if (QCoreApplication::instance())
        files << QCoreApplication::applicationDirPath() + QLatin1Char('/') + kFileName;
    return files;
}

SoundBackend *SoundModule::backend() const
{
    // The module's own backend lives as long as the module, which stays
    // loaded for the rest of the run.
    const auto entry = reinterpret_cast<SoundBackend::Entry>(m_loader->resolve(SoundBackend::kEntrySymbol));
    return entry ? entry() : nullptr;
}

void SoundModule::preload(QObject *context, std::function<void()> then) const
{
    QThreadPool::globalInstance()->start(
        [loader = m_loader, context = QPointer<QObject>(context), then = std::move(then)] {
            loader->library();
            if (then && QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [context, then] {
                        if (context)
                            then();
                    },
                    Qt::QueuedConnection);
        });
}

bool SoundModule::isLoaded() const
{
    return m_loader->isLoaded();
}

QString SoundModule::error() const
{
    const QString why = m_loader->error();
    return why.isEmpty() ? QString() : QStringLiteral("the sound module could not be loaded: %1").arg(why);
}
