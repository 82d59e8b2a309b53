#pragma once
// One meeting in full: fetched when the view opens and again every 10 s
// while it is scheduled, joining, recording or being transcribed; the notes
// and transcript to copy, "Transcribe again" and the delete. Every fetch
// loop ends with close(): none goes on after the view.

#include "api/MeetingRecords.h"
#include "meetings/MeetingViewRules.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

class APIService;
class MeetingsStore;
class Scheduler;
struct TranscriptionModel;

class MeetingDetailModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        MeetingsStore &store;
        APIService &api;
        Scheduler &scheduler;
        // Puts plain text on the clipboard (whatever it held goes).
        std::function<void(const QString &)> copyText;
        std::function<QList<TranscriptionModel>()> catalogue;
        std::function<meetingrules::LabelContext()> labels;
    };
    enum class Transcript { Segments, Loading, Error, Nothing };
    static constexpr qint64 kFollowMs = 10 * 1000;
    static inline const QString kLoadFailedText = QStringLiteral("The transcript could not be loaded.");

    MeetingDetailModel(Services services, VantorixMeeting summary, QObject *parent = nullptr);
    ~MeetingDetailModel() override;

    // The full meeting once fetched, else the list's copy.
    const VantorixMeeting &meeting() const { return m_loaded ? *m_loaded : m_summary; }
    bool hasLoaded() const { return m_loaded.has_value(); }
    std::optional<QString> loadError() const { return m_loadError; }
    QString facts() const;
    Transcript transcript() const;
    bool isBusy() const;
    meetingrules::LabelContext labels() const { return m_s.labels(); }

    // Starts the fetch loop (the view is shown).
    void start();
    // Ends every fetch loop (the view is closed).
    void close();
    void copyNotes();
    void copyTranscript();
    void transcribeAgain();
    void deleteMeeting();
    int fetches() const { return m_fetches; }

Q_SIGNALS:
    void changed();
    // "Notes" or "Transcript" went to the clipboard.
    void copied(const QString &what);
    void dismissRequested();

private:
    QCoro::Task<void> fetchOnce(quint64 generation);
    void follow(quint64 generation);

    Services m_s;
    VantorixMeeting m_summary;
    std::optional<VantorixMeeting> m_loaded;
    std::optional<QString> m_loadError;
    quint64 m_generation = 0;
    bool m_closed = false;
    int m_fetches = 0;
    quint64 m_timer = 0;
};
