#pragma once
// The card of the calls recorded here: the recording in progress (its title,
// elapsed time, Stop, the warning when the call cannot be heard) and this
// account's finished recordings that wait for their upload. Nothing running
// and nothing waiting: nothing is drawn.

#include "meetings/MeetingViewRules.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

class MeetingsStore;

class CallRecordingBannerModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        MeetingsStore &store;
        // The signed-in account's e-mail ("" when none).
        std::function<QString()> signedInEmail;
        std::function<meetingrules::LabelContext()> labels;
        std::function<bool(const QUrl &)> openUrl;
        // Shows a file selected in the file manager.
        std::function<void(const QString &)> showFile;
    };
    struct Row {
        QString id;
        QString firstLine;
        QString secondLine;
        bool problem = false; // drawn in orange
        bool sending = false;
        std::optional<QUrl> upgrade;
        bool canTryNow = false;
    };
    static inline const QString kCannotHearText = QStringLiteral("Vantorix can\u2019t hear the call.");

    explicit CallRecordingBannerModel(Services services, QObject *parent = nullptr);

    bool isVisible() const;
    std::optional<CallRecordingSession> session() const;
    QString sessionTitle() const;
    QString elapsed() const;
    QList<Row> rows() const;

    void stop();
    void tryNow(const QString &id);
    void showInFolder(const QString &id);
    void openUpgrade(const QString &id);

Q_SIGNALS:
    void changed();

private:
    Services m_s;
};
