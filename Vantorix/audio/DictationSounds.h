#pragma once
// The two short cues of dictation: a rising start cue when a take begins and a
// falling stop cue when its text has been delivered; and the "Glass" alert
// that announces an approval card. The sounds are our own
// files (resources/sounds), built into the application. Every cue plays at
// 1.5 times the speed it was written at, pitch unchanged; QSoundEffect has no
// rate control, so the files hold them at that speed already (make_cues.py).
// Without a sound server to play them on, no player is made and the cues are
// silent (the players would only print the sound system's failures).
// Main thread.

#include <QObject>
#include <QString>
#include <QUrl>

class QSoundEffect;
class UserDefaults;

class DictationSounds : public QObject {
    Q_OBJECT
public:
    static constexpr double kVolume = 0.35;

    explicit DictationSounds(QObject *parent = nullptr);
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

    // Plays a cue from its beginning; a cue that did not load is skipped.
    void playStart();
    void playStop();
    // The "Glass" alert of an approval card (whatever the cue setting says).
    void playApprovalAlert();

    QString source() const { return m_source; }
    // The players; none without a sound server.
    QSoundEffect *startPlayer() const { return m_start; }
    QSoundEffect *stopPlayer() const { return m_stop; }
    QSoundEffect *alertPlayer() const { return m_alert; }

Q_SIGNALS:
    // A cue was asked to play (whether or not an output device heard it).
    void startCuePlayed();
    void stopCuePlayed();
    void approvalAlertPlayed();

private:
    void play(QSoundEffect *player);

    QSoundEffect *m_start = nullptr;
    QSoundEffect *m_stop = nullptr;
    QSoundEffect *m_alert = nullptr;
    QString m_source = QStringLiteral("synthesized");
};
