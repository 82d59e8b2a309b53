#include "settings/InlineEditModel.h"

InlineEditModel::InlineEditModel(QObject *parent) : QObject(parent) {}

void InlineEditModel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    if (!m_editing)
        Q_EMIT shownTextChanged();
}

void InlineEditModel::setEditable(bool editable)
{
    m_editable = editable;
}

QString InlineEditModel::shownText() const
{
    if (!m_editing)
        return m_text;
    return m_draft.isEmpty() ? QStringLiteral(" ") : m_draft;
}

void InlineEditModel::beginEditing()
{
    if (!m_editable || m_editing)
        return;
    m_original = m_text;
    m_draft = m_text;
    setEditing(true);
}

void InlineEditModel::setDraft(const QString &draft)
{
    if (!m_editing || draft == m_draft)
        return;
    m_draft = draft;
    Q_EMIT shownTextChanged();
    const QString trimmed = draft.trimmed();
    if (!trimmed.isEmpty())
        Q_EMIT changed(trimmed);
}

void InlineEditModel::endEditing()
{
    setEditing(false);
}

void InlineEditModel::cancelEditing()
{
    if (!m_editing)
        return;
    if (m_text != m_original)
        Q_EMIT changed(m_original);
    setEditing(false);
}

void InlineEditModel::focusLost()
{
    setEditing(false);
}

void InlineEditModel::setEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    Q_EMIT editingChanged(editing);
    Q_EMIT shownTextChanged();
}

#include "moc_InlineEditModel.cpp"
