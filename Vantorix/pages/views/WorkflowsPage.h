#pragma once
// The workflows page: a toolbar (Back, Forward, "Workflows", the loading
// indicator, "Reload editor", "Open in browser") above the editor's window,
// which the editor program draws into this page's host window (it follows
// the host's size), with the error state
// ("Couldn’t load workflows", the message, "Try again") laid over it. It
// configures the window's WorkflowBrowserStore whenever it shows, when the
// account's e-mail changes and when the server switch flips.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QToolButton;
class WorkflowBrowserStore;

class WorkflowsPage : public QWidget {
    Q_OBJECT
public:
    WorkflowsPage(WorkflowBrowserStore &store, std::function<std::optional<QString>()> userEmail,
                  QWidget *parent = nullptr);

    void configure();
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QToolButton *reloadButton() const { return m_reload; }
    QToolButton *browserButton() const { return m_browser; }
    QWidget *errorState() const { return m_errorState; }
    QLabel *errorMessage() const { return m_message; }
    QPushButton *tryAgainButton() const { return m_tryAgain; }
    // The host window the editor draws into; none while no editor is in it.
    QWidget *editorContainer() const { return m_embedded ? m_host : nullptr; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void embed(quint64 windowId);

    QPointer<WorkflowBrowserStore> m_store;
    std::function<std::optional<QString>()> m_userEmail;
    QToolButton *m_back;
    QToolButton *m_forward;
    QProgressBar *m_spinner;
    QToolButton *m_reload;
    QToolButton *m_browser;
    QWidget *m_area;
    QStackedLayout *m_stack;
    QWidget *m_host;
    bool m_embedded = false;
    QWidget *m_errorState;
    QLabel *m_message;
    QPushButton *m_tryAgain;
};
