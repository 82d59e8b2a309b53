#pragma once

#include "meetings/core/MeetingsStore.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

// The store's notice: the message (selectable), "Upgrade" when the service
// named a page, and a dismiss button.
class MeetingNoticeRow : public QWidget {
    Q_OBJECT
public:
    MeetingNoticeRow(std::function<bool(const QUrl &)> openUrl, QWidget *parent = nullptr);
    // None: the row hides.
    void setNotice(const std::optional<MeetingsStore::Notice> &notice);
    QLabel *message() const { return m_message; }
    QPushButton *upgradeButton() const { return m_upgrade; }
    QToolButton *dismissButton() const { return m_dismiss; }

Q_SIGNALS:
    void dismissed();

private:
    std::function<bool(const QUrl &)> m_openUrl;
    std::optional<QUrl> m_url;
    QLabel *m_message;
    QPushButton *m_upgrade;
    QToolButton *m_dismiss;
};
