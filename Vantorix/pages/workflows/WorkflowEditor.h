#pragma once
// The workflows editor's web view, its account's web store and its policy:
// only the origin in use loads inside it; clicked links elsewhere and window
// openings for other sites are handed to the program (the "open" line), which
// opens them with the user's applications. Alerts, confirmations and file
// choices use the engine's own dialogs. It reports its state as JSON lines.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;
class QWebEngineView;

class WorkflowEditorPage : public QWebEnginePage {
    Q_OBJECT
public:
    WorkflowEditorPage(QWebEngineProfile *profile, QUrl origin, QObject *parent = nullptr);

Q_SIGNALS:
    void openOutside(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    QUrl m_origin;
};

class WorkflowEditor : public QObject {
    Q_OBJECT
public:
    struct Options {
        QUrl origin;
        QString storage; // the web store's identifier
        QString dataRoot; // the stores' data folders are <dataRoot>/<storage>
        QString cacheRoot; // and their caches <cacheRoot>/<storage>
    };
    explicit WorkflowEditor(const Options &options, QObject *parent = nullptr);
    ~WorkflowEditor() override;

    // One command line from the program.
    void command(const QJsonObject &command);
    void start();

private:
    void send(const QJsonObject &line);
    void sendState();

    Options m_options;
    QWebEngineProfile *m_profile;
    WorkflowEditorPage *m_page;
    QWebEngineView *m_view;
    QPointer<QWindow> m_host; // the program's window the view lies in
};
