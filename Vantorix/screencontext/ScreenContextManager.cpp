#include "screencontext/ScreenContextManager.h"

#include "screencontext/AccessibilityTextWalk.h"
#include "screencontext/TextRecognitionFallback.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/FrontmostApplication.h"
#include "platform/SchedulerSleep.h"
#include "platform/desktop/Accessibility.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>

#include <coroutine>
#include <memory>
#include <mutex>

namespace {

const QString kNoMatchingContent = QStringLiteral("No matching content found");

// co_await OffThread<T>{...}: runs the job through runOffThread and resumes on
// the application's thread with its result, or with nothing when timeoutMs
// (when positive) passed first; a late result is dropped.
template<typename T>
struct OffThread {
    struct State {
        std::mutex mutex;
        bool done = false;
        std::optional<T> result;
    };
    const std::function<void(std::function<void()>)> &run;
    Scheduler &scheduler;
    QObject *context;
    std::function<T()> job;
    qint64 timeoutMs = 0;
    std::shared_ptr<State> state = std::make_shared<State>();

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        auto finish = [st = state, h](std::optional<T> value) {
            {
                std::lock_guard lock(st->mutex);
                if (st->done)
                    return;
                st->done = true;
                st->result = std::move(value);
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
        };
        if (timeoutMs > 0)
            scheduler.schedule(timeoutMs, context, [finish] { finish(std::nullopt); });
        auto work = [job = job, finish] { finish(job()); };
        if (run)
            run(std::move(work));
        else
            work();
    }
    std::optional<T> await_resume() { return std::move(state->result); }
};

struct WalkOutcome {
    bool trusted = false;
    bool stalled = false;
    std::optional<QString> text;
};

QString describe(const CaptureError &e)
{
    return QStringLiteral("Error Domain=%1 Code=%2 \"%3\"").arg(e.domain).arg(e.code).arg(e.description);
}

} // namespace

ScreenContextManager::ScreenContextManager(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{
    Q_ASSERT(m_s.accessibility && m_s.capture && m_s.recognizer && m_s.applications && m_s.scheduler);
}

ScreenContextManager::~ScreenContextManager() = default;

void ScreenContextManager::setShowDebugWindow(bool show)
{
    if (m_showDebugWindow == show)
        return;
    m_showDebugWindow = show;
    Q_EMIT showDebugWindowChanged();
}

void ScreenContextManager::setSelectedAppFilter(const std::optional<QString> &filter)
{
    if (m_selectedAppFilter == filter)
        return;
    m_selectedAppFilter = filter;
    Q_EMIT selectedAppFilterChanged();
}

void ScreenContextManager::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

void ScreenContextManager::setCapturedContext(const QString &text)
{
    m_capturedContext = text;
    Q_EMIT capturedContextChanged();
}

void ScreenContextManager::setCapturing(bool capturing)
{
    if (m_isCapturing == capturing)
        return;
    m_isCapturing = capturing;
    Q_EMIT isCapturingChanged();
}

void ScreenContextManager::clearContext()
{
    setCapturedContext(QString());
    setSearchText(QString());
    m_windowContexts.clear();
    Q_EMIT windowContextsChanged();
    setSelectedAppFilter(std::nullopt);
}

void ScreenContextManager::captureContext(bool fullPage)
{
    if (m_isCapturing)
        return;
    setCapturing(true);
    startDetached(runCapture(fullPage), QStringLiteral("[ScreenContextManager]"));
}

void ScreenContextManager::applyFilters()
{
    setCapturedContext(formatted(m_windowContexts, m_selectedAppFilter, m_searchText));
}

QString ScreenContextManager::formatted(const QList<WindowContext> &contexts, const std::optional<QString> &appFilter,
                                        const QString &searchText)
{
    QStringList blocks;
    for (const WindowContext &c : contexts) {
        if (appFilter && !appFilter->isEmpty() && c.appName != *appFilter)
            continue;
        if (!searchText.isEmpty() && !c.text.contains(searchText, Qt::CaseInsensitive)
            && !c.appName.contains(searchText, Qt::CaseInsensitive)
            && !c.windowTitle.contains(searchText, Qt::CaseInsensitive))
            continue;
        blocks.append(QStringLiteral("[%1] %2\n%3").arg(c.appName, c.windowTitle, c.text));
    }
    if (blocks.isEmpty())
        return kNoMatchingContent;
    return blocks.join(QStringLiteral("\n\n---\n\n"));
}

QStringList ScreenContextManager::availableApps(const QList<WindowContext> &contexts)
{
    QStringList names;
    for (const WindowContext &c : contexts)
        if (!names.contains(c.appName))
            names.append(c.appName);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.normalized(QString::NormalizationForm_C).toUcs4()
            < b.normalized(QString::NormalizationForm_C).toUcs4();
    });
    return names;
}

QCoro::Task<void> ScreenContextManager::runCapture(bool fullPage)
{
    QPointer<ScreenContextManager> self(this);
    if (fullPage)
        verboseLog(QStringLiteral(
            "[ScreenContextManager] Full-page capture is debug-only; capturing visible context instead"));
    auto result = co_await captureAllWindowContexts();
    if (!self)
        co_return;
    if (auto *contexts = std::get_if<QList<WindowContext>>(&result)) {
        m_windowContexts = *contexts;
        Q_EMIT windowContextsChanged();
        applyFilters();
        setCapturing(false);
        setShowDebugWindow(true);
    } else {
        const CaptureError &e = std::get<CaptureError>(result);
        setCapturedContext(QStringLiteral("Error capturing screen: ") + e.description
                           + QStringLiteral("\n\nScreen capture needs an X11 session whose server Vantorix can read."));
        m_windowContexts.clear();
        Q_EMIT windowContextsChanged();
        setCapturing(false);
        verboseLog(QStringLiteral("[ScreenContextManager] Error: ") + describe(e));
    }
}

QCoro::Task<std::variant<QList<WindowContext>, CaptureError>> ScreenContextManager::captureAllWindowContexts()
{
    // Everything the steps use, copied: the manager may go while a step runs.
    const Services s = m_s;
    QPointer<ScreenContextManager> self(this);
    ScreenCapture *capture = s.capture;
    TextRecognizer *recognizer = s.recognizer;
    Accessibility *accessibility = s.accessibility;

    using ContentResult = std::variant<ShareableContent, CaptureError>;
    OffThread<ContentResult> query{s.runOffThread, *s.scheduler, this,
                                   [capture] { return capture->shareableContent(); }, kStepTimeoutMs};
    std::optional<ContentResult> answered = co_await query;
    if (!answered)
        co_return CaptureError{QStringLiteral("ScreenContextManager"), 0,
                               QStringLiteral("The screen did not answer in time")};
    if (auto *e = std::get_if<CaptureError>(&*answered))
        co_return *e;
    const ShareableContent content = std::get<ShareableContent>(*answered);
    if (!content.mainDisplay)
        co_return recognition::error(1);

    // Applications in the order their first window is listed.
    QStringList order;
    QHash<QString, QList<ShareableWindow>> byApp;
    for (const ShareableWindow &w : content.windows) {
        if (w.frame.width() < 100 || w.frame.height() < 100)
            continue;
        const QString title = w.title.value_or(QString());
        if (textwalk::isBrowserChromeTitle(title, w.appName))
            continue;
        if (!byApp.contains(w.appName))
            order.append(w.appName);
        byApp[w.appName].append(w);
    }

    const QSize frameSize = recognition::ocrCaptureSize(*content.mainDisplay);
    QList<WindowContext> records;
    for (const QString &name : std::as_const(order)) {
        if (!self)
            co_return records;
        const QList<ShareableWindow> kept = byApp.value(name);
        QStringList titles;
        for (const ShareableWindow &w : kept)
            if (w.title && !w.title->isEmpty())
                titles.append(*w.title);
        const QString windowTitle = titles.isEmpty() ? name : titles.join(QStringLiteral(", "));
        auto record = [&](const QString &text) { records.append(WindowContext{name, name, windowTitle, text}); };

        const std::optional<qint64> pid = kept.first().pid;
        if (pid && s.applications->isRunning(*pid)) {
            const qint64 owner = *pid;
            OffThread<WalkOutcome> walk{s.runOffThread, *s.scheduler, this,
                                        [accessibility, owner, name] {
                                            WalkOutcome o;
                                            o.trusted = accessibility->readTree([&](AccessibleTree &tree) {
                                                o.text = textwalk::accessibilityText(tree, owner, name);
                                                o.stalled = tree.stalled();
                                            });
                                            return o;
                                        },
                                        0};
            const WalkOutcome o = (co_await walk).value_or(WalkOutcome{});
            if (!self)
                co_return records;
            if (!o.trusted)
                verboseLog(QStringLiteral("[ScreenContextManager] Accessibility not enabled"));
            if (o.stalled) {
                verboseLog(QStringLiteral("[ScreenContextManager] Accessibility did not answer in time for ") + name);
                continue;
            }
            if (o.text && !o.text->isEmpty()) {
                if (*o.text != recognition::noTextMarker())
                    record(*o.text);
                continue;
            }
        }

        verboseLog(QStringLiteral("[ScreenContextManager] Accessibility failed for ") + name
                   + QStringLiteral(", using OCR fallback"));
        QList<ShareableWindow> shown;
        for (const ShareableWindow &w : content.windows)
            if (w.appName == name)
                shown.append(w);
        verboseLog(QStringLiteral("[ScreenContextManager] Stream started, waiting for frame..."));
        co_await SchedulerSleep{*s.scheduler, recognition::kFrameHoldMs, this};
        using FrameResult = std::variant<QImage, CaptureError>;
        OffThread<FrameResult> grab{s.runOffThread, *s.scheduler, this,
                                    [capture, shown, frameSize] { return capture->captureFrame(shown, frameSize); },
                                    kStepTimeoutMs};
        const std::optional<FrameResult> frame = co_await grab;
        if (!self)
            co_return records;
        verboseLog(QStringLiteral("[ScreenContextManager] Stopping capture, hasCaptured: %1")
                       .arg(frame && std::holds_alternative<QImage>(*frame) ? QStringLiteral("true")
                                                                            : QStringLiteral("false")));
        const CaptureError *failed = nullptr;
        const CaptureError noFrame = recognition::error(2);
        if (!frame)
            failed = &noFrame;
        else if (auto *e = std::get_if<CaptureError>(&*frame))
            failed = e;
        if (failed) {
            verboseLog(QStringLiteral("[ScreenContextManager] Error capturing app ") + name + QStringLiteral(": ")
                       + describe(*failed));
            continue;
        }
        const QImage image = std::get<QImage>(*frame);
        verboseLog(QStringLiteral("[ScreenContextManager] Successfully created CGImage, size: %1x%2")
                       .arg(image.width())
                       .arg(image.height()));
        OffThread<std::variant<QString, CaptureError>> read{
            s.runOffThread, *s.scheduler, this,
            [recognizer, image] {
                return recognition::recognizedText(recognizer->recognize(image, recognition::kMinimumTextHeight));
            },
            0};
        const auto text = co_await read;
        if (!self)
            co_return records;
        if (const auto *e = std::get_if<CaptureError>(&*text)) {
            verboseLog(QStringLiteral("[ScreenContextManager] Error capturing app ") + name + QStringLiteral(": ")
                       + describe(*e));
            continue;
        }
        const QString cleaned = textwalk::cleanOCRText(std::get<QString>(*text), name);
        if (!cleaned.isEmpty() && cleaned != recognition::noTextMarker())
            record(cleaned);
    }
    co_return records;
}

void ScreenContextManager::captureSelectedText()
{
    startDetached(readSelectedText(), QStringLiteral("[ScreenContextManager]"));
}

QCoro::Task<void> ScreenContextManager::readSelectedText()
{
    QPointer<ScreenContextManager> self(this);
    Accessibility *accessibility = m_s.accessibility;
    FrontmostApplication *applications = m_s.applications;
    OffThread<QString> read{m_s.runOffThread, *m_s.scheduler, this,
                            [accessibility, applications] {
                                std::optional<qint64> pid;
                                if (const auto front = applications->frontmost())
                                    pid = front->pid;
                                QString out;
                                const bool trusted = accessibility->readTree(
                                    [&](AccessibleTree &tree) { out = selectedTextOf(tree, pid); });
                                if (!trusted)
                                    out = pid
                                        ? QStringLiteral("Accessibility is off. Turn on the desktop's accessibility "
                                                         "support (at-spi2-core) and restart the application to read.")
                                        : QStringLiteral("Could not get frontmost application");
                                return out;
                            },
                            kStepTimeoutMs};
    const std::optional<QString> text = co_await read;
    if (!self)
        co_return;
    setCapturedContext(text.value_or(QStringLiteral("No text selected. Please select some text first.")));
}

QString ScreenContextManager::selectedTextOf(AccessibleTree &tree, std::optional<qint64> frontmostPid)
{
    if (!frontmostPid)
        return QStringLiteral("Could not get frontmost application");
    const NodeRef window = tree.focusedWindow(*frontmostPid);
    if (!window)
        return QStringLiteral("Could not get focused window. Try selecting some text first.");
    const std::optional<QString> own = tree.text(window, QStringLiteral("AXSelectedText"));
    if (own && !own->isEmpty())
        return *own;
    if (const NodeRef focused = tree.focusedElement(*frontmostPid)) {
        const std::optional<QString> selected = tree.text(focused, QStringLiteral("AXSelectedText"));
        if (selected && !selected->isEmpty())
            return *selected;
    }
    return QStringLiteral("No text selected. Please select some text first.");
}

#include "moc_ScreenContextManager.cpp"
