#include "meetings/TriggersEditorModel.h"

TriggersEditorModel::TriggersEditorModel(QObject *parent) : QObject(parent) {}

void TriggersEditorModel::setSaved(const QList<VantorixMeetingChatTrigger> &saved)
{
    if (saved == m_saved)
        return;
    m_saved = saved;
    loadRows();
}

QList<VantorixMeetingChatTrigger> TriggersEditorModel::cleaned() const
{
    QList<VantorixMeetingChatTrigger> out;
    for (const Row &row : m_rows) {
        const QString hear = row.hear.trimmed();
        const QString send = row.send.trimmed();
        if (!hear.isEmpty() && !send.isEmpty())
            out << VantorixMeetingChatTrigger{hear, send};
    }
    return out;
}

void TriggersEditorModel::loadRows()
{
    m_rows.clear();
    for (const VantorixMeetingChatTrigger &t : m_saved)
        m_rows << Row{QUuid::createUuid(), t.hear, t.send};
    Q_EMIT rowsReset();
    Q_EMIT changed();
}

void TriggersEditorModel::addRow()
{
    if (!canAdd())
        return;
    m_rows << Row{QUuid::createUuid(), QString(), QString()};
    Q_EMIT rowsReset();
    Q_EMIT changed();
}

void TriggersEditorModel::removeRow(const QUuid &id)
{
    if (m_rows.removeIf([&id](const Row &r) { return r.id == id; }) == 0)
        return;
    Q_EMIT rowsReset();
    Q_EMIT changed();
}

TriggersEditorModel::Row *TriggersEditorModel::find(const QUuid &id)
{
    for (Row &r : m_rows)
        if (r.id == id)
            return &r;
    return nullptr;
}

void TriggersEditorModel::setHear(const QUuid &id, const QString &text)
{
    if (Row *r = find(id); r && r->hear != text) {
        r->hear = text;
        Q_EMIT changed();
    }
}

void TriggersEditorModel::setSend(const QUuid &id, const QString &text)
{
    if (Row *r = find(id); r && r->send != text) {
        r->send = text;
        Q_EMIT changed();
    }
}

void TriggersEditorModel::save()
{
    Q_EMIT saveRequested(cleaned());
}

#include "moc_TriggersEditorModel.cpp"
