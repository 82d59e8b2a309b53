#pragma once
// Plays the recording of one past dictation at a time and tells the rows
// which dictation loads, plays or has no recording. toggle() stops the
// dictation that loads or plays, else starts the given one (stopping any
// other). Each fetch of an address carries its own token, so an answer that
// comes after a stop, or after the same dictation was started again, is
// dropped. A recording the player cannot fetch or play is marked missing and
// the row never stays on "Stop".

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class AudioUrlPlayer;

class TranscriptionPlayback : public QObject {
    Q_OBJECT
public:
    using AddressFetch = std::function<QCoro::Task<std::optional<QUrl>>(QString id)>;

    TranscriptionPlayback(AddressFetch fetch, AudioUrlPlayer &player, QObject *parent = nullptr);
    ~TranscriptionPlayback() override;

    std::optional<QString> playingID() const { return m_playing; }
    std::optional<QString> loadingID() const { return m_loading; }
    std::optional<QString> missingID() const { return m_missing; }

    void toggle(const QString &id);
    void stop();

    // The play control of a row: "Loading…", "Stop", "No audio kept" (then
    // disabled) or "Play", with its symbol and tooltip.
    struct Control {
        QString title;
        QString symbol;
        QString tooltip;
        bool enabled = true;
        bool operator==(const Control &) const = default;
    };
    Control control(const QString &id) const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> fetchAndPlay(QString id, quint64 token);
    void markMissing(const QString &id);

    AddressFetch m_fetch;
    AudioUrlPlayer &m_player;
    std::optional<QString> m_playing;
    std::optional<QString> m_loading;
    std::optional<QString> m_missing;
    quint64 m_token = 0;
};
