#pragma once
// The owner of the workflows page's editor, one per desktop window. The
// editor is a program of its own (vantorix-workflow-editor, beside this one),
// started at the page's first showing for the origin in use and the account,
// each pair with a web store of its own whose identifier is kept in the
// settings. Its window is embedded in the page; its state arrives as JSON
// lines; it puts its window into the page's host window itself, before it
// shows it, so the window manager never sees it. Showing the page again for
// the same account and origin changes
// nothing, so the editor stays where the user left it. Addresses the editor
// hands out (other sites, mail links) open with the user's applications.
// At sign-out the account's stores of both origins are emptied.

#include "platform/UserDefaults.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QProcess>
#include <QSize>
#include <QUrl>
#include <functional>
#include <optional>

class WorkflowBrowserStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kClearBoundMs = 5000;

    struct Sources {
        QString editorPath;
        // The stores' data and cache folders (made private at first use).
        QString dataRoot;
        QString cacheRoot;
        // The origin in use, and both origins (the service's first).
        std::function<QUrl()> origin;
        std::function<QList<QUrl>()> origins;
        // Opens an address with the user's default application.
        std::function<void(const QUrl &)> openOutside;
        // Extra environment of the editor (none: the program's own).
        QStringList environment;
    };

    WorkflowBrowserStore(UserDefaults &defaults, Sources sources, QObject *parent = nullptr);
    ~WorkflowBrowserStore() override;

    // Makes sure the editor belongs to the origin in use and the account of
    // the e-mail, starting a new one when not.
    void configure(const std::optional<QString> &email);
    QUrl workflowsUrl() const;
    void loadWorkflows();
    void reloadEditor();
    void goBack();
    void goForward();
    // The editor's current address, or the workflows, in the default browser.
    void openInBrowser();
    // Empties the account's web stores of both origins and ends the editor;
    // it waits for the editor at most kClearBoundMs.
    QCoro::Task<void> clearWebsiteData(std::optional<QString> email);

    bool hasEditor() const { return m_process != nullptr; }
    // The editor's process id (0: none running).
    qint64 editorPid() const { return m_process ? m_process->processId() : 0; }
    quint64 windowId() const { return m_windowId; }
    // The editor draws itself inside the page's host window (an X window of
    // this program) at that size, and follows the host's size.
    void embedInto(quint64 hostWindow, const QSize &size);
    void resizeEditor(const QSize &size);
    bool isLoading() const { return m_loading; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }
    QUrl currentUrl() const { return m_url; }
    std::optional<QString> errorMessage() const { return m_error; }
    std::optional<QString> account() const { return m_account; }
    // The web store's folders of an origin and account part.
    QStringList storeFolders(const QUrl &origin, const QString &account) const;

    // Runs a script in the editor's page; its value comes back as scriptResult (for the checks).
    void runScript(const QString &id, const QString &script);
    // A left click at a point of the editor's page, as a pointer gives it (for the checks).
    void clickAt(const QPointF &point);

Q_SIGNALS:
    void changed();
    void windowChanged(quint64 windowId);
    void scriptResult(const QString &id, const QVariant &value);

private:
    void startEditor();
    void stopEditor();
    void send(const QJsonObject &command);
    void readLines();
    void editorEnded();

    UserDefaults &m_defaults;
    Sources m_sources;
    QPointer<QProcess> m_process;
    // Editors told to end that are still writing their web store out, by
    // the store's name: a new editor of the same store starts after them.
    QHash<QString, QPointer<QProcess>> m_ending;
    QByteArray m_pending;
    std::optional<QString> m_account;
    std::optional<QUrl> m_origin;
    QString m_storage;
    quint64 m_windowId = 0;
    bool m_loading = false;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    QUrl m_url;
    std::optional<QString> m_error;
};
