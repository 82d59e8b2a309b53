#pragma once
// The two short cues of dictation: a rising start cue when a take begins and a
// falling stop cue when its text has been delivered; and the "Glass" alert
// that announces an approval card. The sounds are our own
// files (resources/sounds), built into the application. Every cue plays at
// 1.5 times the speed it was written at, pitch unchanged; the cue player has no
// rate control, so the files hold them at that speed already (make_cues.py).
// The players come from the sound module (SoundModule) and are made once it
// is loaded (prepare(), after the launch) or at the first cue, whichever comes
// first. Without a sound server to play them on, or without the module, no
// player is made and the cues are silent (said once in the log). Main thread.

#include "platform/audio/SoundModule.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class UserDefaults;

class DictationSounds : public QObject {
    Q_OBJECT
public:
    static constexpr double kVolume = 0.35;

    explicit DictationSounds(QObject *parent = nullptr);
    // The same with the sound module at other files (tests).
    explicit DictationSounds(SoundModule sound, QObject *parent = nullptr);
    ~DictationSounds() override;

    // audiosettings::kDictationSoundsEnabled: its value when it is a Bool; on otherwise.
    static bool isEnabled(const UserDefaults &settings);
    static QUrl startCueUrl();
    static QUrl stopCueUrl();
    static QUrl approvalAlertUrl();
    // Whether the user's sound server can be reached: $PULSE_SERVER, or the
    // server's socket in the runtime folder (PulseAudio and PipeWire's
    // PulseAudio server both keep it there).
    static bool soundServerAvailable();

    // Makes the players (the sound module loaded first, if it was not); once.
    void prepare();

    // Plays a cue from its beginning; a cue that did not load is skipped.
    void playStart();
    void playStop();
    // The "Glass" alert of an approval card (whatever the cue setting says).
    void playApprovalAlert();

    QString source() const { return m_source; }
    // The players once prepared; none without a sound server or the module.
    SoundCue *startPlayer() const { return m_start.get(); }
    SoundCue *stopPlayer() const { return m_stop.get(); }
    SoundCue *alertPlayer() const { return m_alert.get(); }

Q_SIGNALS:
    // A cue was asked to play (whether or not an output device heard it).
    void startCuePlayed();
    void stopCuePlayed();
    void approvalAlertPlayed();

private:
    void play(SoundCue *player);

    SoundModule m_sound;
    bool m_prepared = false;
    std::unique_ptr<SoundCue> m_start;
    std::unique_ptr<SoundCue> m_stop;
    std::unique_ptr<SoundCue> m_alert;
    QString m_source = QStringLiteral("synthesized");
};
