#pragma once
// Opens the sound module (vantorix_sound.so beside the program: Qt Multimedia
// and the sound server's client) and gives its backend. The program opens it
// once the launch is over, on a pool thread (preload()), or at a first need
// that comes sooner (a key held through the launch), on the caller's thread.
// Never a file another user owns or can write (ModuleLoader). A module that
// cannot be loaded is said once in the log; backend() is then null and
// error() says why, in the user's words.
//
// Every SoundModule made with the default files shares one loader, so the
// module is opened, and its failure logged, once a run.

#include "platform/audio/SoundBackend.h"
#include "platform/linux/ModuleLoader.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;

class SoundModule {
public:
    // The module beside the program.
    SoundModule();
    // The module at other files (tests).
    explicit SoundModule(QStringList files);

    static QStringList defaultModuleFiles();

    // The backend, the module loaded at the first call; null when it cannot
    // be loaded. Any thread.
    SoundBackend *backend() const;
    // Loads the module on a pool thread; `then` runs afterwards on the GUI
    // thread, unless `context` (an object of the GUI thread) is gone by then.
    void preload(QObject *context = nullptr, std::function<void()> then = {}) const;
    bool isLoaded() const;
    // "the sound module could not be loaded: <why>"; empty while it loaded,
    // or before it was tried.
    QString error() const;

private:
    std::shared_ptr<ModuleLoader> m_loader;
};
