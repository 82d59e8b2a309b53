#include "pages/workflows/WorkflowEditor.h"

#include "pages/WorkflowBrowserPolicy.h"

#include <QDir>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>

namespace {

// A window the page asked for: its first address decides, then it goes.
class WorkflowWindowCatcher : public QWebEnginePage {
public:
    WorkflowWindowCatcher(QWebEngineProfile *profile, WorkflowEditorPage *editor, QUrl origin)
        : QWebEnginePage(profile, editor), m_editor(editor), m_origin(std::move(origin))
    {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (m_decided)
            return false;
        m_decided = true;
        switch (workflowpolicy::windowOpening(url, m_origin)) {
        case workflowpolicy::WindowOpening::LoadInEditor:
            m_editor->load(url);
            break;
        case workflowpolicy::WindowOpening::OpenInBrowser:
            Q_EMIT m_editor->openOutside(url);
            break;
        case workflowpolicy::WindowOpening::Drop:
            break;
        }
        deleteLater();
        return false;
    }

private:
    WorkflowEditorPage *m_editor;
    QUrl m_origin;
    bool m_decided = false;
};

} // namespace

WorkflowEditorPage::WorkflowEditorPage(QWebEngineProfile *profile, QUrl origin, QObject *parent)
    : QWebEnginePage(profile, parent), m_origin(std::move(origin))
{}

bool WorkflowEditorPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    const bool clicked = type == NavigationTypeLinkClicked && isMainFrame;
    switch (workflowpolicy::navigation(url, clicked, m_origin)) {
    case workflowpolicy::Navigation::Allow:
        return true;
    case workflowpolicy::Navigation::OpenWithSystem:
        Q_EMIT openOutside(url);
        return false;
    case workflowpolicy::Navigation::Drop:
        return false;
    }
    return false;
}

QWebEnginePage *WorkflowEditorPage::createWindow(WebWindowType)
{
    // Never a second view: the first address of the new window decides.
    return new WorkflowWindowCatcher(profile(), this, m_origin);
}

WorkflowEditor::WorkflowEditor(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    m_profile = new QWebEngineProfile(options.storage, this);
    m_profile->setPersistentStoragePath(QDir(options.dataRoot).filePath(options.storage));
    m_profile->setCachePath(QDir(options.cacheRoot).filePath(options.storage));
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::ForcePersistentCookies);
    QWebEngineScript sidebar;
    sidebar.setName(QStringLiteral("vantorix-sidebar"));
    sidebar.setSourceCode(workflowpolicy::sidebarScript(options.origin));
    sidebar.setInjectionPoint(QWebEngineScript::DocumentCreation);
    sidebar.setRunsOnSubFrames(false);
    sidebar.setWorldId(QWebEngineScript::ApplicationWorld);
    m_profile->scripts()->insert(sidebar);

    m_page = new WorkflowEditorPage(m_profile, options.origin, this);
    m_page->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    m_view = new QWebEngineView;
    m_view->setPage(m_page);
    m_view->setAttribute(Qt::WA_NativeWindow);

    connect(m_page, &WorkflowEditorPage::openOutside, this, [this](const QUrl &url) {
        send({{QStringLiteral("open"), url.toString(QUrl::FullyEncoded)}});
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus && info.errorCode() != -3)
            send({{QStringLiteral("error"), info.errorString()}});
        else if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            send({{QStringLiteral("error"), QJsonValue()}});
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus
            && workflowpolicy::leadsOnToWorkflows(m_page->url(), m_options.origin))
            m_page->load(workflowpolicy::workflowsUrl(m_options.origin));
        sendState();
    });
    connect(m_page, &QWebEnginePage::urlChanged, this, &WorkflowEditor::sendState);
    connect(m_page, &QWebEnginePage::titleChanged, this, &WorkflowEditor::sendState);
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        send(
            {{QStringLiteral("error"), QStringLiteral("The workflow editor stopped responding. Reload to continue.")}});
    });
}

WorkflowEditor::~WorkflowEditor()
{
    // The pages go before their profile (a child made earlier), or the
    // profile is released while a page still holds it.
    delete m_view;
    delete m_page;
    delete m_host;
}

void WorkflowEditor::start()
{
    send({{QStringLiteral("window"), QString::number(m_view->winId())}});
    m_page->load(workflowpolicy::workflowsUrl(m_options.origin));
}

void WorkflowEditor::command(const QJsonObject &command)
{
    const QString what = command.value(QStringLiteral("do")).toString();
    if (what == QLatin1String("embed")) {
        // Into the program's host window, then shown: as a child window it
        // is never one the window manager frames.
        const WId parent = WId(command.value(QStringLiteral("parent")).toString().toULongLong());
        if (parent == 0)
            return;
        QWindow *host = QWindow::fromWinId(parent);
        if (!host)
            return;
        m_view->winId();
        m_view->windowHandle()->setParent(host);
        if (m_host)
            m_host->deleteLater();
        m_host = host;
        m_view->setGeometry(0, 0, std::max(1, command.value(QStringLiteral("width")).toInt()),
                            std::max(1, command.value(QStringLiteral("height")).toInt()));
        m_view->show();
    } else if (what == QLatin1String("resize")) {
        m_view->resize(std::max(1, command.value(QStringLiteral("width")).toInt()),
                       std::max(1, command.value(QStringLiteral("height")).toInt()));
    } else if (what == QLatin1String("back")) {
        m_page->triggerAction(QWebEnginePage::Back);
    } else if (what == QLatin1String("forward")) {
        m_page->triggerAction(QWebEnginePage::Forward);
    } else if (what == QLatin1String("workflows")) {
        m_page->load(workflowpolicy::workflowsUrl(m_options.origin));
    } else if (what == QLatin1String("reload")) {
        if (m_page->url().isEmpty())
            m_page->load(workflowpolicy::workflowsUrl(m_options.origin));
        else
            m_page->triggerAction(QWebEnginePage::Reload);
    } else if (what == QLatin1String("click")) {
        // For the checks: a left click at a point of the page, through the
        // view's own input path (what a pointer's click gives it).
        QWidget *target = m_view->focusProxy() ? m_view->focusProxy() : m_view;
        const QPointF at(command.value(QStringLiteral("x")).toDouble(), command.value(QStringLiteral("y")).toDouble());
        const QPointF global = target->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    } else if (what == QLatin1String("run")) {
        // For the checks: a script's answer comes back as a "result" line.
        const QString id = command.value(QStringLiteral("id")).toString();
        m_page->runJavaScript(command.value(QStringLiteral("script")).toString(), [this, id](const QVariant &value) {
            send({{QStringLiteral("result"), id}, {QStringLiteral("value"), QJsonValue::fromVariant(value)}});
        });
    }
}

void WorkflowEditor::send(const QJsonObject &line)
{
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void WorkflowEditor::sendState()
{
    send({{QStringLiteral("loading"), m_page->isLoading()},
          {QStringLiteral("back"), m_page->action(QWebEnginePage::Back)->isEnabled()},
          {QStringLiteral("forward"), m_page->action(QWebEnginePage::Forward)->isEnabled()},
          {QStringLiteral("url"), m_page->url().toString(QUrl::FullyEncoded)},
          {QStringLiteral("title"), m_page->title()}});
}

#include "moc_WorkflowEditor.cpp"
