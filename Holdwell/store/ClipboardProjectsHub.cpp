#include "Holdwell/store/ClipboardProjectsHub.h"

#include <QPointer>
#include <cmath>

QJsonObject ClipboardProject::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("name"), name);
    if (color)
        json.insert(QStringLiteral("color"), *color);
    json.insert(QStringLiteral("assetCount"), assetCount);
    return json;
}

std::optional<ClipboardProject> ClipboardProject::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue name = json.value(QStringLiteral("name"));
    const QJsonValue count = json.value(QStringLiteral("assetCount"));
    const QJsonValue color = json.value(QStringLiteral("color"));
    if (!id.isString() || !name.isString() || !count.isDouble() || count.toDouble() != std::floor(count.toDouble()))
        return std::nullopt;
    if (!color.isUndefined() && !color.isNull() && !color.isString())
        return std::nullopt;
    ClipboardProject project;
    project.id = id.toString();
    project.name = name.toString();
    project.assetCount = count.toInt();
    if (color.isString())
        project.color = color.toString();
    return project;
}

bool ClipboardSaveState::operator==(const ClipboardSaveState &other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case Kind::Uploading:
        return progress == other.progress; // NaN equals nothing
    case Kind::Failed:
        return message == other.message;
    case Kind::Idle:
    case Kind::Saved:
        return true;
    }
    return false;
}

void ClipboardProjectsHub::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    Q_EMIT isAvailableChanged();
    if (available && m_host.refresh)
        m_host.refresh();
}

void ClipboardProjectsHub::refresh()
{
    if (m_host.refresh)
        m_host.refresh();
}

void ClipboardProjectsHub::setProjects(const QList<ClipboardProject> &projects)
{
    m_projects = projects;
    Q_EMIT projectsChanged();
}

void ClipboardProjectsHub::upsertProject(const ClipboardProject &project)
{
    QList<ClipboardProject> list = m_projects;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const ClipboardProject &p) { return p.id == project.id; });
    if (it != list.end())
        *it = project;
    else
        list.prepend(project);
    setProjects(list);
}

void ClipboardProjectsHub::setLoadingProjects(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    Q_EMIT isLoadingProjectsChanged();
}

void ClipboardProjectsHub::setLastError(const QString &error)
{
    if (error == m_lastError)
        return;
    m_lastError = error;
    Q_EMIT lastErrorChanged();
}

void ClipboardProjectsHub::setSaveState(const ClipboardSaveState &state, const QUuid &item)
{
    m_saveStates.insert(item, state);
    Q_EMIT saveStatesChanged();
}

void ClipboardProjectsHub::clearSaveState(const QUuid &item)
{
    if (m_saveStates.remove(item))
        Q_EMIT saveStatesChanged();
}

void ClipboardProjectsHub::save(const ClipboardItem &item, const ClipboardProject &project)
{
    if (!m_host.saveItem)
        return;
    setSaveState(ClipboardSaveState::uploading(0), item.id);
    m_host.saveItem(item, project);
}

QCoro::Task<ClipboardProject> ClipboardProjectsHub::createProject(QString name)
{
    const QString trimmed = name.trimmed();
    if (!m_host.createProject || trimmed.isEmpty())
        throw ClipboardProjectsError();
    QPointer<ClipboardProjectsHub> self(this);
    const ClipboardProject project = co_await m_host.createProject(trimmed);
    if (self)
        self->upsertProject(project);
    co_return project;
}

#include "moc_ClipboardProjectsHub.cpp"
