#pragma once
// A hot-key manager on memory keys and a hand-driven clock, with a take model
// that records like the pipeline, and a small script language for timed key
// events:
//
//   t=160                  move the clock to 160 ms (timers fire on the way)
//   fn+shift               the modifier keys change to Fn and shift (now)
//   -                      every modifier key up
//   fn@80                  the same event stamped 80 ms
//   ~fn                    the change comes from a synthetic source (session state only)
//   state=-  hw=-          the session / hardware state changes without an event
//   esc  esc*              Escape pressed (* auto-repeated)
//   hot+cmd+shift+d        a registered combination (the key's keysym name) pressed; hot- released
//   space                  the visible desktop changes
//
// Every callback is written to `calls`: "mode:transcription", "start",
// "stop@0.300" (release time in seconds) or "stop", "cancel".

#include "support/VerboseLogging.h"

#include "hotkeys/HotkeyManager.h"
#include "hotkeys/HotkeySettings.h"
#include "hotkeys/VoiceHotkeyStore.h"

#include "platform/Clock.h"
#include "platform/KeyTable.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/hotkeys/memory/MemoryHotkeyGrabber.h"

#include <QCoreApplication>
#include <QStringList>
#include <memory>

namespace hotkeyrig {

class MemoryTakeModel : public VoiceTakeModel {
public:
    bool available = true;
    bool activeRecordingMode = false;
    bool chatMode = true;
    bool recording = false;
    bool transcribing = false;
    std::optional<TakeTranslation> translation;
    RecordingMode mode = RecordingMode::Transcription;
    QStringList toasts;

    bool isAvailable() const override { return available; }
    bool isActiveRecordingMode() const override { return activeRecordingMode; }
    bool chatModeEnabled() const override { return chatMode; }
    void setChatModeEnabled(bool on) override
    {
        chatMode = on;
        Q_EMIT chatModeEnabledChanged();
    }
    bool isRecording() const override { return recording; }
    bool isTranscribing() const override { return transcribing; }
    void setActiveTranslation(const std::optional<TakeTranslation> &t) override { translation = t; }
    void setCurrentRecordingMode(RecordingMode m) override { mode = m; }
    void showToast(const QString &message, ToastType, double maxDuration) override
    {
        toasts << QStringLiteral("%1 (%2 s)").arg(message).arg(maxDuration);
    }
};

// Every line logged through qInfo while it lives.
class LogCapture {
public:
    LogCapture()
    {
        s_lines = &lines;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            if (s_lines)
                *s_lines << message;
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    bool contains(const QString &line) const { return lines.contains(line); }
    QStringList lines;

private:
    static inline QStringList *s_lines = nullptr;
    QtMessageHandler m_previous;
};

// The keysym of a key table name ("d", "Escape").
inline quint32 keysymNamed(const QString &name)
{
    const keytable::Row *row = keytable::forName(name);
    return row ? row->keysym : 0;
}

inline quint64 flagsOf(const QString &spec)
{
    quint64 flags = 0;
    for (const QString &part : spec.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("fn"))
            flags |= keyflags::function;
        else if (part == QLatin1String("cmd"))
            flags |= keyflags::command;
        else if (part == QLatin1String("shift"))
            flags |= keyflags::shift;
        else if (part == QLatin1String("opt"))
            flags |= keyflags::option;
        else if (part == QLatin1String("ctrl"))
            flags |= keyflags::control;
        else if (part == QLatin1String("caps"))
            flags |= keyflags::capsLock;
    }
    return flags;
}

struct Rig {
    platform::MemoryServices platform;
    NotificationCenter notifications;
    MemoryHotkeyGrabber grabber{platform.clock()};
    std::shared_ptr<MemoryTakeModel> model = std::make_shared<MemoryTakeModel>();
    std::unique_ptr<VoiceHotkeyStore> store;
    std::unique_ptr<HotkeyManager> manager;
    QStringList calls;
    QList<bool> keyReleased;

    const testsupport::VerboseLogging verbose;

    // Creates the store and the manager (after the test has stored its settings).
    HotkeyManager &start()
    {
        store = std::make_unique<VoiceHotkeyStore>(platform.defaults());
        manager = std::make_unique<HotkeyManager>(
            HotkeyManager::Services{grabber, *store, platform.defaults(), notifications, platform.clock()});
        manager->setViewModel(model);
        HotkeyManager *m = manager.get();
        QObject::connect(m, &HotkeyManager::startRecordingRequested, m, [this] {
            calls << QStringLiteral("start");
            model->recording = true;
        });
        QObject::connect(m, &HotkeyManager::stopRecordingRequested, m, [this](std::optional<double> at) {
            calls << (at ? QStringLiteral("stop@%1").arg(*at, 0, 'f', 3) : QStringLiteral("stop"));
            model->recording = false;
        });
        QObject::connect(m, &HotkeyManager::cancelRecordingRequested, m, [this] {
            calls << QStringLiteral("cancel");
            model->recording = false;
        });
        QObject::connect(m, &HotkeyManager::recordingModeChanged, m,
                         [this](RecordingMode mode) { calls << QStringLiteral("mode:") + recordingModeName(mode); });
        QObject::connect(manager.get(), &HotkeyManager::keyReleased, manager.get(),
                         [this](bool r) { keyReleased << r; });
        return *manager;
    }

    void run(const QString &script)
    {
        for (const QString &token : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (token.startsWith(QLatin1String("t="))) {
                const qint64 target = token.mid(2).toLongLong();
                platform.clock().advance(target - platform.clock().monotonicMs());
            } else if (token == QLatin1String("esc") || token == QLatin1String("esc*")) {
                grabber.pressKey(keytable::kEscape, 0, token.endsWith(QLatin1Char('*')));
            } else if (token.startsWith(QLatin1String("hot+")) || token.startsWith(QLatin1String("hot-"))) {
                QStringList parts = token.mid(4).split(QLatin1Char('+'));
                const quint32 keysym = keysymNamed(parts.takeLast());
                const quint32 mods = VoiceHotkeyShortcut::keyModifiersOf(flagsOf(parts.join(QLatin1Char('+'))));
                if (token.startsWith(QLatin1String("hot+")))
                    grabber.pressHotKey(keysym, mods);
                else
                    grabber.releaseHotKey(keysym, mods);
                QCoreApplication::processEvents();
            } else if (token.startsWith(QLatin1String("state="))) {
                grabber.setCombinedState(flagsOf(token.mid(6)));
            } else if (token.startsWith(QLatin1String("hw="))) {
                grabber.setHardwareState(flagsOf(token.mid(3)));
            } else if (token.startsWith(QLatin1String("save:"))) {
                const QStringList kv = token.mid(5).split(QLatin1Char('='));
                saveSpec(kv.at(0), kv.at(1));
            } else if (token == QLatin1String("space")) {
                grabber.changeSpace();
            } else {
                const bool synthetic = token.startsWith(QLatin1Char('~'));
                QString spec = synthetic ? token.mid(1) : token;
                std::optional<double> at;
                if (const int i = spec.indexOf(QLatin1Char('@')); i >= 0) {
                    at = spec.mid(i + 1).toDouble() / 1000.0;
                    spec = spec.left(i);
                }
                grabber.changeFlags(spec == QLatin1String("-") ? 0 : flagsOf(spec), at, synthetic);
            }
        }
    }

    // "dictation", "cmd+shift+d": a key shortcut of the D key.
    void saveSpec(const QString &target, const QString &spec)
    {
        QStringList parts = spec.split(QLatin1Char('+'));
        const quint32 keysym = keysymNamed(parts.takeLast());
        const VoiceHotkeyTarget t = target == QLatin1String("chat") ? VoiceHotkeyTarget::Chat
            : target == QLatin1String("translate")                  ? VoiceHotkeyTarget::Translate
                                                                    : VoiceHotkeyTarget::Dictation;
        save(t, {VoiceHotkeyShortcut::keyModifiersOf(flagsOf(parts.join(QLatin1Char('+')))), keysym, false});
    }

    void save(VoiceHotkeyTarget target, VoiceHotkeyShortcut shortcut) { shortcut.save(target, platform.defaults()); }
};

} // namespace hotkeyrig
