#pragma once
// What the package's views need to save a copied image or file into one of
// the user's projects on the service: whether projects can be used, the
// list, a loading flag, the last error, and a save state per item. The
// package does no networking: the host binds three functions (reload the
// list, create a project, start an upload) and reports back through the
// setters. GUI thread only.

#include "Holdwell/store/core/ClipboardItem.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <optional>

struct ClipboardProject {
    QString id;
    QString name;
    std::optional<QString> color;
    int assetCount = 0;

    // {"id", "name", "color" (left out without one), "assetCount"}.
    QJsonObject toJson() const;
    // None when "id", "name" or "assetCount" is missing or of another type.
    static std::optional<ClipboardProject> fromJson(const QJsonObject &json);
    bool operator==(const ClipboardProject &) const = default;
};

struct ClipboardSaveState {
    enum class Kind { Idle, Uploading, Failed, Saved };
    Kind kind = Kind::Idle;
    double progress = 0; // Uploading: the fraction the host last reported
    QString message; // Failed: the host's short message

    static ClipboardSaveState idle() { return {}; }
    static ClipboardSaveState uploading(double progress) { return {Kind::Uploading, progress, {}}; }
    static ClipboardSaveState failed(const QString &message) { return {Kind::Failed, 0, message}; }
    static ClipboardSaveState saved() { return {Kind::Saved, 0, {}}; }
    // Same kind and payload; a progress that is no number equals nothing.
    bool operator==(const ClipboardSaveState &other) const;
};

// Creating a project without a host, or with an empty name.
class ClipboardProjectsError : public std::exception {
public:
    static QString description() { return QStringLiteral("Projects aren\u2019t available right now."); }
    const char *what() const noexcept override { return "Projects aren\u2019t available right now."; }
};

class ClipboardProjectsHub : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY isAvailableChanged)
    Q_PROPERTY(bool isLoadingProjects READ isLoadingProjects WRITE setLoadingProjects NOTIFY isLoadingProjectsChanged)
    Q_PROPERTY(QString lastError READ lastError WRITE setLastError NOTIFY lastErrorChanged)

public:
    // The host's side, bound once.
    struct Host {
        std::function<void()> refresh;
        std::function<QCoro::Task<ClipboardProject>(QString name)> createProject;
        // Starts the upload and returns at once; reports through setSaveState().
        std::function<void(const ClipboardItem &, const ClipboardProject &)> saveItem;
    };

    explicit ClipboardProjectsHub(QObject *parent = nullptr) : QObject(parent) {}

    void bind(Host host) { m_host = std::move(host); }

    bool isAvailable() const { return m_available; }
    // A change to true asks the host for the list at once.
    void setAvailable(bool available);
    void refresh();

    QList<ClipboardProject> projects() const { return m_projects; }
    void setProjects(const QList<ClipboardProject> &projects);
    // Replaces the project of the same id in place, else puts it first.
    void upsertProject(const ClipboardProject &project);
    bool isLoadingProjects() const { return m_loading; }
    void setLoadingProjects(bool loading);
    // Empty: none.
    QString lastError() const { return m_lastError; }
    void setLastError(const QString &error);

    ClipboardSaveState saveState(const QUuid &item) const { return m_saveStates.value(item); }
    void setSaveState(const ClipboardSaveState &state, const QUuid &item);
    void clearSaveState(const QUuid &item);
    // Starts a save through the host (nothing without one): uploading at 0.
    void save(const ClipboardItem &item, const ClipboardProject &project);
    // Creates a project of the trimmed name through the host and puts it
    // first; throws ClipboardProjectsError without a host or a name.
    QCoro::Task<ClipboardProject> createProject(QString name);

Q_SIGNALS:
    void isAvailableChanged();
    void projectsChanged();
    void isLoadingProjectsChanged();
    void lastErrorChanged();
    void saveStatesChanged();

private:
    Host m_host;
    bool m_available = false;
    QList<ClipboardProject> m_projects;
    bool m_loading = false;
    QString m_lastError;
    QHash<QUuid, ClipboardSaveState> m_saveStates;
};
