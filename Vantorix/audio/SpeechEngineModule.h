#pragma once
// The speech detector's engines (webrtc-audio-processing) in a module of their
// own, vantorix_speech_engines.so beside the program: the library's C++
// symbols cost a start nothing until the module is opened, in the background
// soon after the launch (preload()) or at the first take at the latest. The
// module is looked for at each of the given files in turn, never one another
// user owns or can write (ModuleLoader), and stays loaded for the rest of the
// run. One that cannot be loaded says why once in the log; its engines are
// then null and error() names the reason.

#include "Voxgauge/SpeechBackends.h"

#include "platform/linux/ModuleLoader.h"

#include <QString>
#include <QStringList>

#include <memory>

class SpeechEngineModule {
public:
    static constexpr const char *kBackendsSymbol = "vantorix_speech_backends";
    using Backends = void (*)(SpeechBackends *backends);

    explicit SpeechEngineModule(QStringList moduleFiles = defaultModuleFiles());

    // Beside the program only.
    static QStringList defaultModuleFiles();

    // The engines, the module loaded at the first call; makers that are empty
    // when it cannot be loaded. Any thread.
    SpeechBackends backends();
    // Opens the module on a pool thread, soon: the first take then finds it loaded.
    void preload();
    // Why the module could not be loaded; empty while it is, or not tried yet.
    QString error() const;

private:
    std::shared_ptr<ModuleLoader> m_module;
};
