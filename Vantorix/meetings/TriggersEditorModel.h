#pragma once
// The notetaker's chat phrases as editable rows: add (up to 20 rows), change,
// remove, revert, and the cleaned list to save (both sides trimmed, rows with
// an empty side left out) while it differs from the saved phrases.

#include "api/MeetingRecords.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

class TriggersEditorModel : public QObject {
    Q_OBJECT
public:
    struct Row {
        QUuid id;
        QString hear;
        QString send;
    };
    static constexpr int kMaxRows = 20;

    explicit TriggersEditorModel(QObject *parent = nullptr);

    QList<VantorixMeetingChatTrigger> saved() const { return m_saved; }
    // New saved phrases replace the rows (unsaved edits go); the same ones
    // leave the rows alone.
    void setSaved(const QList<VantorixMeetingChatTrigger> &saved);
    const QList<Row> &rows() const { return m_rows; }
    QList<VantorixMeetingChatTrigger> cleaned() const;
    bool showsSave() const { return cleaned() != m_saved; }
    bool canAdd() const { return m_rows.size() < kMaxRows; }

    void loadRows();
    void addRow();
    void removeRow(const QUuid &id);
    void setHear(const QUuid &id, const QString &text);
    void setSend(const QUuid &id, const QString &text);
    void save();

Q_SIGNALS:
    void changed();
    // The rows were rebuilt (the view makes its fields again).
    void rowsReset();
    void saveRequested(const QList<VantorixMeetingChatTrigger> &phrases);

private:
    Row *find(const QUuid &id);

    QList<VantorixMeetingChatTrigger> m_saved;
    QList<Row> m_rows;
};
