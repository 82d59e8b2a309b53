#pragma once
// The new meeting sheet: the link field with its hint, sending the notetaker
// (one send at a time, through the store's "link" key), recording the call
// here through the call capture, and the calendar part (up to four upcoming
// meetings, the "Connect" line, or nothing).

#include "api/MeetingRecords.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class MeetingsStore;

class NewMeetingSheetModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        MeetingsStore &store;
        // The clipboard's plain text, or none.
        std::function<std::optional<QString>()> clipboardText;
        // Opens a web page in the browser.
        std::function<bool(const QUrl &)> openUrl;
        // The web origin of the dashboard ("https://…").
        std::function<QString()> webOrigin;
    };
    enum class CalendarForm { Rows, Connect, Nothing };
    static constexpr int kMaxRows = 4;
    static inline const QString kIntegrationsPath = QStringLiteral("/vantorix/dashboard/integrations");

    NewMeetingSheetModel(Services services, QString askedCall, QObject *parent = nullptr);

    QString askedCall() const { return m_askedCall; }
    QString link() const { return m_link; }
    void setLink(const QString &link);
    std::optional<QString> prefilled() const { return m_prefilled; }
    bool canSend() const;
    bool isSending() const;
    QString linkHint() const;
    CalendarForm calendarForm() const;
    QList<VantorixUpcomingMeeting> rows() const;
    // "Record on this computer", or "Stop recording · " and the elapsed time.
    QString recordButtonText() const;
    bool isRecording() const;

    // The sheet came on screen: the store's notice goes, the clipboard's link
    // fills the field (unless a call was asked about) and the calendar
    // refreshes.
    void appear();
    void send();
    void toggleRecording();
    void openCalendarIntegrations();
    void dismissNotice();

Q_SIGNALS:
    void changed();
    void dismissRequested();

private:
    Services m_s;
    QString m_askedCall;
    QString m_link;
    std::optional<QString> m_prefilled;
};
