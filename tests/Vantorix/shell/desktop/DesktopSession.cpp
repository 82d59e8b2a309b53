#include "DesktopSession.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"
#include "platform/desktop/linux/TesseractRecognizer.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include "app/AppServices.h"

#include "foundation/FileLog.h"
#include "foundation/SessionCredentialStore.h"
#include "foundation/VantorixSessionManager.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace desktop {

bool runToEnd(const QString &program, const QStringList &arguments, int timeoutMs, int startMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForStarted(startMs))
        return false;
    if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::unique_ptr<UserDefaults> programSettings()
{
    return std::make_unique<UserDefaults>(platform::standardDefaultsPath(), QStringLiteral("standard"));
}

SecretStore &programKeyring()
{
    return *platform::linuxServices().secrets;
}

bool haveDesktop()
{
    return qEnvironmentVariableIsSet("DISPLAY") && !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

QString run(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

QRect windowGeometry(const QString &windowId)
{
    const QString out = run(QStringLiteral("xdotool"),
                            {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windowId});
    QRect r;
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QStringList kv = line.split(QLatin1Char('='));
        if (kv.size() != 2)
            continue;
        const int v = kv.at(1).toInt();
        if (kv.at(0) == QLatin1String("X"))
            r.moveLeft(v);
        if (kv.at(0) == QLatin1String("Y"))
            r.moveTop(v);
        if (kv.at(0) == QLatin1String("WIDTH"))
            r.setWidth(v);
        if (kv.at(0) == QLatin1String("HEIGHT"))
            r.setHeight(v);
    }
    return r;
}

// A window that goes away while xdotool walks the tree ends its search with
// an X error and no output, which reads as "none": a search that finds
// nothing is asked twice more before it counts.
static QStringList searchWindows(const QStringList &arguments)
{
    QString out;
    for (int attempt = 0; attempt < 3 && out.isEmpty(); ++attempt)
        out = run(QStringLiteral("xdotool"),
                  QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + arguments);
    return out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
}

QStringList visibleWindowsNamed(const QString &name)
{
    return searchWindows({QStringLiteral("--name"), name});
}

QStringList visibleWindowsOf(qint64 pid)
{
    return searchWindows({QStringLiteral("--pid"), QString::number(pid)});
}

bool isViewable(const QString &windowId)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId})
        .contains(QLatin1String("Map State: IsViewable"));
}

void click(const QPoint &at, int button)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
         QString::number(button)});
}

QStringList fontFilesMappedBy(qint64 pid, bool *readable)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    *readable = maps.open(QIODevice::ReadOnly);
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        const bool font = path.endsWith(QLatin1String(".ttf")) || path.endsWith(QLatin1String(".otf"))
            || path.endsWith(QLatin1String(".ttc")) || path.endsWith(QLatin1String(".pfb"))
            || path.endsWith(QLatin1String(".pcf.gz"));
        const bool cache = path.contains(QLatin1String("fontconfig")) && path.contains(QLatin1String(".cache-"));
        if (line.contains('/') && (font || cache) && !found.contains(path))
            found << path;
    }
    return found;
}

int xConnectionsOf(qint64 pid)
{
    // Lines: netid, state, queues, local address and inode, peer address and inode, users.
    const QString out = run(QStringLiteral("ss"), {QStringLiteral("-x"), QStringLiteral("-p")});
    QSet<QString> serverEnds;
    QStringList peers;
    const QString owner = QStringLiteral("pid=%1,").arg(pid);
    for (const QString &line : out.split(QLatin1Char('\n'))) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 8 || f.at(0) != QLatin1String("u_str"))
            continue;
        if (f.at(4).contains(QLatin1String("/tmp/.X11-unix/X")))
            serverEnds.insert(f.at(5));
        if (line.contains(owner))
            peers << f.at(7);
    }
    return int(std::count_if(peers.cbegin(), peers.cend(), [&](const QString &p) { return serverEnds.contains(p); }));
}

QRect trayIcon()
{
    const QString ids = run(QStringLiteral("xdotool"),
                            {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")});
    QRect best;
    for (const QString &id : ids.split(QLatin1Char('\n'))) {
        const QRect r = windowGeometry(id);
        if (r.height() >= 20 && r.width() > best.width())
            best = r;
    }
    return best;
}

QString describeActiveWindow()
{
    const QString id = run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    if (id.isEmpty())
        return QStringLiteral("no active window");
    const QString name = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
    const QString pid = run(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), id});
    const QString windowClass = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("WM_CLASS")});
    return QStringLiteral("active window %1 \"%2\" of process %3, %4")
        .arg(id, name, pid.isEmpty() ? QStringLiteral("?") : pid, windowClass);
}

App::App()
{
    devservice::DevService::Options options;
    options.testControl = true;
    m_service = std::make_unique<devservice::DevService>(options);
    m_socket = devservice::TranscriptionSocketServer::install(*m_service);
}

App::~App()
{
    stop();
}

bool App::start(const QStringList &extra)
{
    return launch(false, extra);
}

bool App::startAsHostedService(const QStringList &extra)
{
    return launch(true, extra);
}

bool App::launch(bool hosted, const QStringList &extra)
{
    if (!m_service->start())
        return false;
    // The program's own settings and keyring of this run. No machine identity:
    // the device identifier is a random one, kept in the settings file.
    platform::Services platform = platform::linuxServices();
    platform.layers = {};
    m_services.reset();
    m_services = std::make_unique<AppServices>(std::move(platform));
    const auto session = m_service->signIn(QStringLiteral("dee@example.com"), m_services->sessionManager().deviceID());
    if (!m_services->credentials().saveAccessToken(session.token))
        return false;
    UserDefaults &d = m_services->defaults();
    d.setString("connected_user_email", session.email);
    d.setString("connected_user_id", session.userId);
    m_userId = session.userId;
    d.setBool("is_connected_to_webapp", true);
    d.setBool("has_completed_onboarding", true);
    d.setBool("vantorix_verbose_logging", true);
    d.setBool("useLocalServer", false);
    if (hosted)
        d.setString("vantorix_hosted_api_origin", m_service->apiBaseUrl().toString());
    else
        d.remove("vantorix_hosted_api_origin");
    d.synchronize();
    QFile::remove(filelog::logFileURL());
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList service = hosted
        ? QStringList{}
        : QStringList{QStringLiteral("--local-server"), m_service->apiBaseUrl().toString()};
    m_process.start(QStringLiteral(VANTORIX_APP_PATH), service + extra);
    return m_process.waitForStarted(5000);
}

QString App::log() const
{
    QFile f(filelog::logFileURL());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool App::waitForLog(const QString &text, int timeoutMs)
{
    return QTest::qWaitFor([&] { return log().contains(text); }, timeoutMs);
}

void App::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool walkTree(AccessibleTree &tree, qint64 pid, const NodeVisitor &visit)
{
    bool ended = false;
    std::function<void(const NodeRef &, int)> walk = [&](const NodeRef &node, int depth) {
        if (ended || depth > 40)
            return;
        if (visit(tree, node)) {
            ended = true;
            return;
        }
        for (const NodeRef &child : tree.children(node).value_or(QList<NodeRef>()))
            walk(child, depth + 1);
    };
    for (const NodeRef &window : tree.windows(pid).value_or(QList<NodeRef>()))
        walk(window, 0);
    return ended;
}

bool walkProgramTree(LinuxAccessibility &accessibility, qint64 pid, const NodeVisitor &visit, int retryMs)
{
    bool ended = false;
    QThreadPool reader;
    reader.start([&] {
        const QDeadlineTimer deadline(retryMs);
        for (;;) {
            accessibility.readTree([&](AccessibleTree &tree) { ended = walkTree(tree, pid, visit); });
            if (ended || deadline.hasExpired())
                break;
            QThread::msleep(100);
        }
    });
    while (!reader.waitForDone(10))
        QCoreApplication::processEvents();
    return ended;
}

bool textShown(LinuxAccessibility &accessibility, qint64 pid, const QString &text, QList<QRect> *where)
{
    bool shown = false;
    walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        if ((tree.text(node, QStringLiteral("AXTitle")) == text || tree.text(node, QStringLiteral("AXValue")) == text)
            && tree.flag(node, QStringLiteral("AXShowing")).value_or(true)) {
            shown = true;
            if (where)
                if (const auto frame = tree.frame(node); frame && !frame->isEmpty())
                    *where << frame->toRect();
        }
        return false; // every such node, for `where`
    });
    return shown;
}

bool waitForText(LinuxAccessibility &accessibility, qint64 pid, const QString &text, int timeoutMs)
{
    return QTest::qWaitFor([&] { return textShown(accessibility, pid, text); }, timeoutMs);
}

std::optional<QRect> controlNamed(LinuxAccessibility &accessibility, qint64 pid, const QString &name)
{
    return controlNamed(accessibility, pid,
                        QRegularExpression(QRegularExpression::anchoredPattern(QRegularExpression::escape(name))));
}

std::optional<QRect> controlNamed(LinuxAccessibility &accessibility, qint64 pid, const QRegularExpression &name)
{
    std::optional<QRectF> found;
    walkProgramTree(
        accessibility, pid,
        [&](AccessibleTree &tree, const NodeRef &node) {
            // Shown, and not a label that reads the same.
            if (name.match(tree.text(node, QStringLiteral("AXTitle")).value_or(QString())).hasMatch()
                && tree.text(node, QStringLiteral("AXRole")) != QStringLiteral("AXStaticText")
                && tree.flag(node, QStringLiteral("AXShowing")).value_or(true)) {
                const std::optional<QRectF> frame = tree.frame(node);
                if (frame && !frame->isEmpty())
                    found = frame;
            }
            return found.has_value();
        },
        10000);
    if (!found)
        return std::nullopt;
    return found->toRect();
}

bool pressControl(LinuxAccessibility &accessibility, qint64 pid, const QString &name)
{
    bool pressed = false;
    walkProgramTree(
        accessibility, pid,
        [&](AccessibleTree &tree, const NodeRef &node) {
            if (tree.text(node, QStringLiteral("AXTitle")) != name
                || tree.text(node, QStringLiteral("AXRole")) == QStringLiteral("AXStaticText")
                || !tree.flag(node, QStringLiteral("AXShowing")).value_or(true))
                return false;
            pressed = tree.press(node);
            if (!pressed)
                qInfo().noquote() << name << "offers no press:" << tree.actions(node).join(QStringLiteral(", "));
            return true;
        },
        10000);
    return pressed;
}

QRect waitForTrayIcon(int timeoutMs)
{
    QRect icon;
    const bool docked = QTest::qWaitFor(
        [&] {
            icon = trayIcon();
            return icon.width() >= 20;
        },
        timeoutMs);
    return docked ? icon : QRect();
}

// Runs the job on a thread of its own while this thread's event loop (the
// stand-in) keeps running.
static void offThread(const std::function<void()> &job)
{
    std::unique_ptr<QThread> thread(QThread::create(job));
    thread->start();
    while (!thread->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    thread->wait();
}

int pixelsOfColor(const QImage &screen, const QRect &area, QColor color)
{
    int count = 0;
    const QImage part = screen.copy(area).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x) {
            const QColor c = part.pixelColor(x, y);
            count += std::abs(c.red() - color.red()) + std::abs(c.green() - color.green())
                    + std::abs(c.blue() - color.blue())
                < 24;
        }
    return count;
}

// An XWD file (xwd's own format: a big-endian header, a colour table, then
// the pixels) as an image; a null image when it is not one of 24 or 32 bits
// per pixel in the true-colour layout xwd writes for this screen.
static QImage fromXwd(const QByteArray &file)
{
    constexpr int kHeaderWords = 25;
    if (file.size() < kHeaderWords * 4)
        return {};
    auto word = [&](int i) { return qFromBigEndian<quint32>(file.constData() + 4 * i); };
    const quint32 headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7), bitsPerPixel = word(11),
                  bytesPerLine = word(12), colours = word(19);
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || height == 0 || width > 16384 || height > 16384)
        return {};
    const qint64 offset = qint64(headerSize) + qint64(colours) * 12;
    if (offset + qint64(bytesPerLine) * height > file.size() || bytesPerLine < width * (bitsPerPixel / 8))
        return {};
    const int bytes = int(bitsPerPixel / 8);
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (int y = 0; y < int(height); ++y) {
        const auto *row = reinterpret_cast<const uchar *>(file.constData() + offset + qint64(y) * bytesPerLine);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < int(width); ++x) {
            const uchar *p = row + x * bytes;
            // LSBFirst: blue, green, red (then the pad byte); MSBFirst: the other way round.
            out[x] = byteOrder == 0 ? qRgb(p[2], p[1], p[0]) : qRgb(p[bytes - 3], p[bytes - 2], p[bytes - 1]);
        }
    }
    return image;
}

QImage screenshot()
{
    // As xwd -root shows the screen: a window of another depth than the
    // root's (an ARGB window) is read from its own pixels over its whole
    // rectangle, not from what the server composed of it into the root.
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vantorix-shot-XXXXXX.xwd"));
    if (!file.open())
        return {};
    QProcess xwd;
    xwd.setStandardOutputFile(file.fileName());
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    if (!xwd.waitForStarted(5000))
        return {};
    if (!QTest::qWaitFor([&] { return xwd.state() == QProcess::NotRunning; }, 20000)) {
        xwd.kill();
        xwd.waitForFinished();
        return {};
    }
    if (xwd.exitStatus() != QProcess::NormalExit || xwd.exitCode() != 0)
        return {};
    file.seek(0);
    return fromXwd(file.readAll());
}

QList<std::pair<QString, QRect>> linesShownIn(const QString &windowId)
{
    QList<std::pair<QString, QRect>> out;
    const QRect g = windowGeometry(windowId);
    if (g.isEmpty())
        return out;
    const QImage screen = screenshot();
    if (screen.isNull())
        return out;
    offThread([&] {
        // Twice the size: menu text is small for the recogniser.
        const QImage shown = screen.copy(g).scaled(g.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        TesseractRecognizer recognizer;
        for (const TextObservation &o : recognizer.recognize(shown, 0.005).observations) {
            if (!o.candidate)
                continue;
            // Normalised with the origin at the bottom left.
            const QRectF box = o.box;
            const QRect onScreen(int(g.left() + box.left() * g.width()),
                                 int(g.top() + (1 - box.top() - box.height()) * g.height()),
                                 int(box.width() * g.width()), int(box.height() * g.height()));
            out.append({*o.candidate, onScreen});
        }
    });
    return out;
}

QString joined(const QList<std::pair<QString, QRect>> &lines)
{
    QStringList texts;
    for (const auto &line : lines)
        texts << line.first;
    return texts.join(QLatin1Char('\n'));
}

std::optional<QRect> shownRowFrame(LinuxAccessibility &accessibility, qint64 pid, const QString &line)
{
    std::optional<QRect> found;
    walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        if (tree.text(node, QStringLiteral("AXTitle")).value_or(QString()).contains(line)
            && tree.text(node, QStringLiteral("AXRole")) != QStringLiteral("AXStaticText")
            && tree.flag(node, QStringLiteral("AXShowing")).value_or(true))
            if (const std::optional<QRectF> frame = tree.frame(node); frame && !frame->isEmpty())
                found = frame->toRect();
        return found.has_value();
    });
    return found;
}

bool clickShownRow(LinuxAccessibility &accessibility, qint64 pid, const QString &line)
{
    const std::optional<QRect> row = shownRowFrame(accessibility, pid, line);
    if (!row)
        return false;
    const QString window = visibleWindowsNamed(QStringLiteral("^Vantorix$")).value(0);
    for (const auto &[shown, where] : linesShownIn(window))
        if (shown.contains(line, Qt::CaseInsensitive) && where.intersects(*row)) {
            click(where.intersected(*row).center());
            return true;
        }
    return false;
}

bool pressTrayItem(App &app, const QString &item, QString &shown)
{
    return pressTrayItem(app.pid(), item, shown);
}

// Each step waits this long: on a loaded machine the window manager and the
// program take seconds to map a window or open a page.
constexpr int kTrayStepMs = 15000;

bool pressTrayItem(qint64 pid, const QString &item, QString &shown)
{
    // The tray may be drawing the icon anew (after a menu closed, on a loaded
    // machine): it is looked for until it is there.
    QRect icon;
    if (!QTest::qWaitFor(
            [&] {
                icon = trayIcon();
                return icon.width() >= 20;
            },
            kTrayStepMs)) {
        shown = QStringLiteral("no tray icon was found within %1 s").arg(kTrayStepMs / 1000);
        return false;
    }
    const QStringList before = visibleWindowsOf(pid);
    click(icon.center(), 3);
    QString menu;
    const bool opened = QTest::qWaitFor(
        [&] {
            for (const QString &w : visibleWindowsOf(pid))
                if (!before.contains(w) && windowGeometry(w).height() > 200)
                    menu = w;
            return !menu.isEmpty();
        },
        kTrayStepMs);
    if (!opened)
        shown = QStringLiteral("no menu was mapped within %1 s of the right click").arg(kTrayStepMs / 1000);
    if (!opened)
        return false;
    QTest::qWait(300); // drawn
    const QList<std::pair<QString, QRect>> lines = linesShownIn(menu);
    shown = joined(lines);
    for (const auto &[text, where] : lines)
        if (text.contains(item)) {
            // The item's row: the text's height, anywhere along the row.
            click(where.center());
            return true;
        }
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    return false;
}

// Says which step of a walk through the tray did not happen.
static bool failedStep(const char *what)
{
    qInfo("desktop: %s", what);
    return false;
}

bool openDesktopWindowFromTheTray(App &app)
{
    QRect icon = waitForTrayIcon();
    if (icon.isEmpty())
        return failedStep("the tray icon never docked");
    // The tray docks the icon a moment after the launch says it is ready: a
    // click before that lands on the empty tray. Its place is read again
    // each time: the tray lays its icons out anew as one docks.
    if (!QTest::qWaitFor(
            [&] {
                icon = trayIcon();
                const QStringList ours = visibleWindowsOf(app.pid());
                return std::any_of(ours.begin(), ours.end(),
                                   [&](const QString &id) { return icon.contains(windowGeometry(id).center()); });
            },
            kTrayStepMs))
        return failedStep("the program's icon never showed in the tray");
    click(icon.center());
    QStringList panels;
    if (!QTest::qWaitFor(
            [&panels] {
                panels = visibleWindowsNamed(QStringLiteral("Vantorix Panel"));
                return !panels.isEmpty();
            },
            kTrayStepMs))
        return failedStep("a click on the tray icon opened no panel");
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), panels.first()});
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+o")});
    QStringList windows;
    if (!QTest::qWaitFor(
            [&windows] {
                windows = visibleWindowsNamed(QStringLiteral("^Vantorix$"));
                return !windows.isEmpty();
            },
            kTrayStepMs))
        return failedStep("Ctrl+O in the panel opened no window");
    run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), windows.first()});
    return true;
}

bool openSettingsFromTheTray(App &app)
{
    if (!openDesktopWindowFromTheTray(app))
        return false;
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+comma")});
    return app.waitForLog(QStringLiteral("[DesktopWindow] Page: Settings"), kTrayStepMs)
        || failedStep("Ctrl+, in the window opened no settings page");
}

} // namespace desktop
