#pragma once
// The active recording mode: one long microphone take that the service asks
// for in a chat answer and that is uploaded whole to
// "/vantorix/recordings/upload" when the user ends it.
//
// Only the answer's structured "recording_command" starts it at once. The
// text marker "__RECORDING_MODE_ACTIVATE__:" can be written by the model into
// any reply, so it only offers the recording (askToRecord) and starts it when
// the user accepts. The upload streams the take file (it is never read whole
// into memory) and the file is deleted only when the service confirms it
// (200 or 201 with "success" true); any other answer keeps it.

#include "calls/ActiveRecordingUpload.h"

#include "pipeline/DictationRoles.h"
#include "pipeline/RecordingMarker.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

class ContentViewModel;

class ActiveRecordingMode : public QObject, public RecordingModes {
    Q_OBJECT
public:
    static constexpr const char *kMarker = recordingmarker::kMarker;

    struct Switch {
        QString id;
        QString title;
        std::optional<QString> quality;
        bool structured = false;
        friend bool operator==(const Switch &, const Switch &) = default;
    };

    struct Sources {
        std::function<QString()> deviceID;
        // Sends the take; the answer comes back through the completion.
        ActiveRecordingUpload::Send send;
        // Offers a recording the reply's text asked for; `accept` starts it.
        std::function<void(const QString &title, std::function<void()> accept)> askToRecord;
    };

    explicit ActiveRecordingMode(Sources sources, QObject *parent = nullptr);
    void attach(ContentViewModel &viewModel) { m_vm = &viewModel; }
    // The offer of a recording a reply's text asks for (set once the cards exist).
    void setAskToRecord(std::function<void(const QString &title, std::function<void()> accept)> ask)
    {
        m_sources.askToRecord = std::move(ask);
    }

    // The switch an answer carries, if any.
    static std::optional<Switch> switchIn(const QString &text, const QVariantMap &data);

    // The bar's stop: ends the take for its upload, or clears the mode.
    void stopActiveRecordingMode();
    // Whether an upload is on its way.
    bool isUploading() const { return m_uploading; }

    // ---- RecordingModes ----------------------------------------------------
    bool uploadActiveRecording(const QString &file, qint64 size) override;
    bool sendVoiceChatOverHTTP(const QString &file, const PendingNetworkRequest &request) override;
    void activateRecordingMode(const QString &text, const QVariantMap &data) override;
    void showActiveRecordingStopped() override;

Q_SIGNALS:
    void uploadingChanged(bool uploading);

private:
    void finishUpload(const QString &file, const ActiveRecordingUpload::Answer &answer);

    Sources m_sources;
    QPointer<ContentViewModel> m_vm;
    bool m_uploading = false;
};
