#include "voicecommands/AppMenuActions.h"

#include "foundation/FileLog.h"

#include "platform/Clock.h"
#include "platform/desktop/Accessibility.h"
#include "platform/desktop/ExportedMenus.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFuture>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString kMenuPathSeparator = QStringLiteral(" \u203A ");

// Top-level menus never read (exact titles).
const QStringList kSkippedMenus = {QStringLiteral("Help")};
// Items never listed: a title beginning with one of these.
const QStringList kSkippedTitles = {
    QStringLiteral("Quit"),    QStringLiteral("Force Quit"),  QStringLiteral("Log Out"), QStringLiteral("Shut Down"),
    QStringLiteral("Restart"), QStringLiteral("Empty Trash"), QStringLiteral("Erase")};

// How far below a window the menu bar is looked for, and how many elements at most.
constexpr int kMenuBarSearchDepth = 4;
constexpr int kMenuBarSearchNodes = 400;

// What the walk asks of the menus' elements, and how deep: the bar, a top
// menu, its popup, then an item and its popup for each of the three levels,
// and whether the deepest popups hold anything. At most this many elements.
const QStringList kMenuReads = {QStringLiteral("AXTitle"), QStringLiteral("AXRole"), QStringLiteral("AXEnabled"),
                                QStringLiteral("AXKeyShortcut"), QStringLiteral("AXChildren")};
constexpr int kMenuReadDepth = 2 * AppMenuActions::kMaxDepth + 2;
constexpr int kMenuReadNodes = 4 * AppMenuActions::kMaxItems;

QString trimSpacesAndTabs(const QString &s)
{
    qsizetype b = 0, e = s.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(s.at(b)))
        ++b;
    while (e > b && blank(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

bool skippedTitle(const QString &title)
{
    return std::any_of(kSkippedTitles.cbegin(), kSkippedTitles.cend(),
                       [&](const QString &skip) { return title.startsWith(skip); });
}

bool isRole(AccessibleTree &tree, const NodeRef &node, QLatin1String role)
{
    return tree.text(node, QStringLiteral("AXRole")).value_or(QString()) == role;
}

// The first menu bar below one window, breadth first and bounded. A level's
// roles are read together, then (when it holds no menu bar) its children.
NodeRef menuBarBelow(AccessibleTree &tree, const NodeRef &window)
{
    QList<NodeRef> level{window};
    int visited = 0;
    for (int depth = 0; !level.isEmpty() && !tree.stalled(); ++depth) {
        level = level.mid(0, kMenuBarSearchNodes - visited);
        if (depth > 0) {
            tree.prefetch(level, {QStringLiteral("AXRole")});
            for (const NodeRef &node : std::as_const(level))
                if (isRole(tree, node, QLatin1String("AXMenuBar")))
                    return node;
        }
        visited += int(level.size());
        if (depth >= kMenuBarSearchDepth || visited >= kMenuBarSearchNodes)
            return {};
        tree.prefetch(level, {QStringLiteral("AXChildren")});
        QList<NodeRef> next;
        for (const NodeRef &node : std::as_const(level))
            next.append(tree.children(node).value_or(QList<NodeRef>()));
        level = std::move(next);
    }
    return {};
}

// The application's menu bar: the one of its active window, else of its
// first window that has one.
NodeRef menuBarOf(AccessibleTree &tree, qint64 pid)
{
    const std::optional<QList<NodeRef>> windows = tree.windows(pid);
    if (!windows)
        return {};
    QList<NodeRef> order;
    if (const NodeRef active = tree.focusedWindow(pid))
        order.append(active);
    order.append(*windows);
    for (const NodeRef &window : std::as_const(order)) {
        if (tree.stalled())
            return {};
        if (const NodeRef bar = menuBarBelow(tree, window))
            return bar;
    }
    return {};
}

// The element that holds an item's entries. Toolkits differ: one puts a
// popup menu element under the item (the entries are its children), another
// lists the entries under the item itself.
NodeRef menuOf(AccessibleTree &tree, const NodeRef &item, const QList<NodeRef> &children)
{
    if (children.size() == 1 && isRole(tree, children.first(), QLatin1String("AXMenu")))
        return children.first();
    return item;
}

void collect(AccessibleTree &tree, const NodeRef &menu, const QStringList &titles, int depth, QList<AppMenuAction> &out)
{
    if (depth > AppMenuActions::kMaxDepth)
        return;
    for (const NodeRef &item : tree.children(menu).value_or(QList<NodeRef>())) {
        if (out.size() >= AppMenuActions::kMaxItems || tree.stalled())
            return;
        const std::optional<QString> read = tree.text(item, QStringLiteral("AXTitle"));
        if (!read)
            continue;
        const QString title = trimSpacesAndTabs(*read);
        if (title.isEmpty())
            continue;
        if (skippedTitle(title))
            continue;
        // An item whose state cannot be read counts as enabled.
        const bool enabled = tree.flag(item, QStringLiteral("AXEnabled")).value_or(true);
        const QStringList path = titles + QStringList{title};
        const QList<NodeRef> children = tree.children(item).value_or(QList<NodeRef>());
        if (!children.isEmpty()) {
            const NodeRef submenu = menuOf(tree, item, children);
            if (submenu != item ? !tree.children(submenu).value_or(QList<NodeRef>()).isEmpty() : true) {
                // A submenu: its items stand in place of the item, down to the depth limit.
                collect(tree, submenu, path, depth + 1, out);
                continue;
            }
        }
        if (!enabled)
            continue;
        AppMenuAction action;
        action.titles = path;
        action.path = path.join(kMenuPathSeparator);
        action.shortcut = AppMenuActions::shortcutText(
            tree.text(item, QStringLiteral("AXKeyShortcut")).value_or(QString()));
        action.element = item;
        action.enabled = true;
        out.append(std::move(action));
    }
}

void collectExported(const QList<ExportedMenuEntry> &entries, const QStringList &titles, int depth,
                     QList<AppMenuAction> &out)
{
    if (depth > AppMenuActions::kMaxDepth)
        return;
    for (const ExportedMenuEntry &entry : entries) {
        if (out.size() >= AppMenuActions::kMaxItems)
            return;
        const QString title = trimSpacesAndTabs(entry.title);
        if (title.isEmpty() || skippedTitle(title))
            continue;
        const QStringList path = titles + QStringList{title};
        if (!entry.children.isEmpty()) {
            collectExported(entry.children, path, depth + 1, out);
            continue;
        }
        // A submenu that holds nothing, or an item with nothing to run, is no command.
        if (!entry.enabled || entry.target.kind == ExportedMenuTarget::Kind::None)
            continue;
        AppMenuAction action;
        action.titles = path;
        action.path = path.join(kMenuPathSeparator);
        action.shortcut = AppMenuActions::shortcutText(entry.shortcut);
        action.exported = entry.target;
        action.enabled = true;
        out.append(std::move(action));
    }
}

template<class F>
auto onPool(QThreadPool *pool, F f)
{
    return QtConcurrent::run(pool, std::move(f));
}

} // namespace

AppMenuActions::AppMenuActions(Services services) : m_s(std::move(services)), m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setMaxThreadCount(2);
    m_pool->setObjectName(QStringLiteral("menu reader"));
}

AppMenuActions::~AppMenuActions()
{
    m_pool->waitForDone();
}

QList<AppMenuAction> AppMenuActions::readMenuBar(AccessibleTree &tree, qint64 pid)
{
    QList<AppMenuAction> out;
    const NodeRef bar = menuBarOf(tree, pid);
    if (!bar)
        return out;
    // Everything the commands are made of, read together level by level.
    tree.prefetch({bar}, kMenuReads, kMenuReadDepth, kMenuReadNodes);
    for (const NodeRef &top : tree.children(bar).value_or(QList<NodeRef>())) {
        if (out.size() >= kMaxItems || tree.stalled())
            break;
        // The top-level title is used as read.
        const QString title = tree.text(top, QStringLiteral("AXTitle")).value_or(QString());
        if (title.isEmpty() || kSkippedMenus.contains(title))
            continue;
        const QList<NodeRef> children = tree.children(top).value_or(QList<NodeRef>());
        if (children.isEmpty())
            continue;
        collect(tree, menuOf(tree, top, children), {title}, 1, out);
    }
    return out;
}

QList<AppMenuAction> AppMenuActions::fromExported(const QList<ExportedMenuEntry> &menus)
{
    QList<AppMenuAction> out;
    for (const ExportedMenuEntry &top : menus) {
        if (out.size() >= kMaxItems)
            break;
        if (top.title.isEmpty() || kSkippedMenus.contains(top.title) || top.children.isEmpty())
            continue;
        collectExported(top.children, {top.title}, 1, out);
    }
    return out;
}

QString AppMenuActions::shortcutText(const QString &binding)
{
    // A "mnemonic;path;accelerator" triple: the accelerator is the shortcut.
    QString keys = binding.trimmed();
    if (keys.contains(QLatin1Char(';'))) {
        const QStringList parts = keys.split(QLatin1Char(';'));
        keys = parts.size() >= 3 ? parts.at(2).trimmed() : QString();
    }
    if (keys.isEmpty())
        return {};
    bool super = false, ctrl = false, alt = false, shift = false;
    auto modifier = [&](QString name) {
        name = name.toLower();
        if (name == QLatin1String("control") || name == QLatin1String("ctrl") || name == QLatin1String("primary"))
            ctrl = true;
        else if (name == QLatin1String("alt") || name == QLatin1String("mod1"))
            alt = true;
        else if (name == QLatin1String("shift"))
            shift = true;
        else if (name == QLatin1String("super") || name == QLatin1String("meta") || name == QLatin1String("mod4"))
            super = true;
        else
            return false;
        return true;
    };
    QString key;
    if (keys.startsWith(QLatin1Char('<'))) {
        qsizetype at = 0;
        while (at < keys.size() && keys.at(at) == QLatin1Char('<')) {
            const qsizetype close = keys.indexOf(QLatin1Char('>'), at);
            if (close < 0)
                return {};
            modifier(keys.mid(at + 1, close - at - 1));
            at = close + 1;
        }
        key = keys.mid(at);
    } else {
        // "Ctrl+Shift+S"; a lone "+" is the plus key.
        QStringList parts = keys.split(QLatin1Char('+'));
        key = parts.takeLast();
        if (key.isEmpty() && !parts.isEmpty() && parts.last().isEmpty()) {
            parts.removeLast();
            key = QStringLiteral("+");
        }
        for (const QString &part : std::as_const(parts))
            if (!modifier(part))
                return {};
    }
    key = key.trimmed();
    if (key.isEmpty())
        return {};
    if (key.size() == 1)
        key = key.toUpper();
    else
        key[0] = key.at(0).toUpper();
    QStringList out;
    if (super)
        out << QStringLiteral("Super");
    if (ctrl)
        out << QStringLiteral("Ctrl");
    if (alt)
        out << QStringLiteral("Alt");
    if (shift)
        out << QStringLiteral("Shift");
    out << key;
    return out.join(QLatin1Char('+'));
}

QList<AppMenuAction> AppMenuActions::actions(const std::optional<RunningApplication> &application)
{
    if (!application || application->pid <= 0 || application->pid == m_s.ownPid)
        return {};
    const qint64 pid = application->pid;
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_cache.constFind(pid);
        if (it != m_cache.cend() && m_s.clock.monotonicMs() - it->atMs < kCacheTtlMs)
            return it->actions;
    }
    // Read without the lock: two readers of one process both read, the later one is kept.
    QList<AppMenuAction> read;
    if (m_s.exported && application->window)
        if (const std::optional<QList<ExportedMenuEntry>> menus = m_s.exported->read(*application)) {
            read = fromExported(*menus);
            verboseLog(QStringLiteral("[AppMenuActions] %1 exports its menus: %2 commands")
                           .arg(application->name.isEmpty() ? QStringLiteral("-") : application->name)
                           .arg(read.size()));
        }
    if (read.isEmpty())
        m_s.accessibility.readTree([&read, pid](AccessibleTree &tree) { read = readMenuBar(tree, pid); });
    QMutexLocker locker(&m_lock);
    m_cache.insert(pid, Reading{m_s.clock.monotonicMs(), read});
    return read;
}

bool AppMenuActions::press(const AppMenuAction &action)
{
    bool ok = false;
    if (action.exported.kind != ExportedMenuTarget::Kind::None)
        ok = m_s.exported && m_s.exported->activate(action.exported);
    else
        m_s.accessibility.readTree(
            [&ok, &action](AccessibleTree &tree) { ok = action.element && tree.press(action.element); });
    if (!ok)
        verboseLog(QStringLiteral("[AppMenuActions] press failed for %1").arg(action.path));
    return ok;
}

QCoro::Task<QList<AppMenuAction>> AppMenuActions::actionsAsync(std::optional<RunningApplication> application)
{
    auto read = onPool(m_pool.get(), [this, application] { return actions(application); });
    co_return co_await read;
}

QCoro::Task<bool> AppMenuActions::pressAsync(AppMenuAction action)
{
    auto pressed = onPool(m_pool.get(), [this, action] { return press(action); });
    co_return co_await pressed;
}

void AppMenuActions::prewarm()
{
    const std::optional<RunningApplication> app = m_s.frontmost ? m_s.frontmost() : std::nullopt;
    if (!app)
        return;
    m_pool->start([this, app] {
        QElapsedTimer timer;
        timer.start();
        const qsizetype count = actions(app).size();
        verboseLog(QStringLiteral("[AppMenuActions] %1: %2 menu actions in %3 ms")
                       .arg(app->name.isEmpty() ? QStringLiteral("-") : app->name)
                       .arg(count)
                       .arg(timer.elapsed()));
    });
}

void AppMenuActions::clearCache()
{
    QMutexLocker locker(&m_lock);
    m_cache.clear();
}

void AppMenuActions::waitForPrewarms()
{
    m_pool->waitForDone();
}
