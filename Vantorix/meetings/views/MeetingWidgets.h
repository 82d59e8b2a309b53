#pragma once
// Small pieces the meetings widgets share: texts, the status colours, the
// status symbols, the status label and the notice row.

#include "meetings/MeetingViewRules.h"
#include "meetings/core/MeetingsStore.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class QPushButton;
class QToolButton;

namespace meetingwidgets {

// A plain-text label (service texts are never read as markup).
QLabel *text(const QString &content, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent,
             bool wrap = true);
QColor statusColour(meetingrules::StatusColour colour, const QPalette &palette);
// Draws a status symbol ("clock", "checkmark.circle" …) in the box.
void paintSymbol(QPainter &p, const QRectF &box, const QString &symbol, const QColor &colour);

} // namespace meetingwidgets

// A meeting's status: its symbol (a spinner while transcribing) and word.
class MeetingStatusLabel : public QWidget {
    Q_OBJECT
public:
    explicit MeetingStatusLabel(QWidget *parent = nullptr);
    void setAppearance(const meetingrules::StatusAppearance &appearance);
    meetingrules::StatusAppearance appearance() const { return m_appearance; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    meetingrules::StatusAppearance m_appearance;
    int m_spinTimer = 0;
    int m_angle = 0;
};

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
