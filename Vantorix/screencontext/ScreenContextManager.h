#pragma once
// The text visible on screen, one record per application, and its filtered
// plain-text form for the debug window.
//
// A capture lists the windows on screen, groups them by application and
// reads each application's text through its accessibility tree; an
// application that gives none is read from one frame showing only its
// windows, through text recognition. Applications are read one after
// another, away from the GUI thread; every step is bounded (the window list
// and the frame by kStepTimeoutMs, the accessibility service by its time-out
// per call), so a capture always ends. An application whose tree stops
// answering is left out.

#include "screencontext/WindowContext.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/ScreenCapture.h"
#include "platform/desktop/TextRecognizer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

class Accessibility;
class FrontmostApplication;
class Scheduler;

class ScreenContextManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString capturedContext READ capturedContext NOTIFY capturedContextChanged)
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY isCapturingChanged)
    Q_PROPERTY(bool showDebugWindow READ showDebugWindow WRITE setShowDebugWindow NOTIFY showDebugWindowChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
public:
    struct Services {
        Accessibility *accessibility = nullptr; // required
        ScreenCapture *capture = nullptr; // required
        TextRecognizer *recognizer = nullptr; // required
        FrontmostApplication *applications = nullptr; // required: the frontmost and running applications
        Scheduler *scheduler = nullptr; // required: the frame's hold and the time-outs
        // Runs one blocking step away from the GUI thread; unset: at once.
        std::function<void(std::function<void()>)> runOffThread;
    };

    static constexpr double kMaxOCRCaptureDimension = 1800;
    static constexpr int kStepTimeoutMs = 5000;

    explicit ScreenContextManager(Services services, QObject *parent = nullptr);
    ~ScreenContextManager() override;

    const QString &capturedContext() const { return m_capturedContext; }
    const QList<WindowContext> &windowContexts() const { return m_windowContexts; }
    bool isCapturing() const { return m_isCapturing; }
    bool showDebugWindow() const { return m_showDebugWindow; }
    void setShowDebugWindow(bool show);
    const std::optional<QString> &selectedAppFilter() const { return m_selectedAppFilter; }
    void setSelectedAppFilter(const std::optional<QString> &filter);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);

    void clearContext();
    // Starts a capture unless one is running; returns at once.
    void captureContext(bool fullPage);
    void applyFilters();
    // Puts the frontmost application's selected text (or why there is none)
    // in place of the captured text, once it has been read.
    void captureSelectedText();

    // The formatted records, or "No matching content found".
    static QString formatted(const QList<WindowContext> &contexts, const std::optional<QString> &appFilter,
                             const QString &searchText);
    // The frontmost application's selected text, or a message for the user.
    static QString selectedTextOf(AccessibleTree &tree, std::optional<qint64> frontmostPid);
    // The names the application filter offers: unique, in code-point order.
    static QStringList availableApps(const QList<WindowContext> &contexts);

Q_SIGNALS:
    void capturedContextChanged();
    void windowContextsChanged();
    void isCapturingChanged();
    void showDebugWindowChanged();
    void selectedAppFilterChanged();
    void searchTextChanged();

private:
    QCoro::Task<void> runCapture(bool fullPage);
    QCoro::Task<std::variant<QList<WindowContext>, CaptureError>> captureAllWindowContexts();
    QCoro::Task<void> readSelectedText();
    void setCapturedContext(const QString &text);
    void setCapturing(bool capturing);

    Services m_s;
    QString m_capturedContext;
    QList<WindowContext> m_windowContexts;
    bool m_isCapturing = false;
    bool m_showDebugWindow = false;
    std::optional<QString> m_selectedAppFilter;
    QString m_searchText;
};
