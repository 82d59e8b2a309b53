#include "voicecommands/ActionsPanelController.h"

#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

#include <QPointer>

namespace {
const QString kPanelSeparator = QStringLiteral(" \u203A ");
} // namespace

ActionsPanelController::ActionsPanelController(Services services, QObject *parent)
    : QObject(parent), m_s(std::move(services))
{}

ActionsPanelController::~ActionsPanelController() = default;

ActionsPanelController::Group ActionsPanelController::builtInGroup()
{
    return Group{
        QStringLiteral("always"),
        QStringLiteral("Always available"),
        {
            {QStringLiteral("open"), QStringLiteral("open <app>, switch to <app>"), {}},
            {QStringLiteral("web"), QStringLiteral("go to <site>, search <site> for …, click …"), {}},
            {QStringLiteral("sys"),
             QStringLiteral("mute, volume up, lock my screen, take a screenshot, dark mode"),
             {}},
            {QStringLiteral("edit"), QStringLiteral("close window, undo, copy, paste, select all, save"), {}},
            {QStringLiteral("agent"), QStringLiteral("what's …, summarize …, write …"),
             QStringLiteral("asks the agent")},
            {QStringLiteral("cmdmode"), QStringLiteral("command mode … stop listening"), QStringLiteral("hands-free")},
        }};
}

QList<ActionsPanelController::Group> ActionsPanelController::groupsFor(const QString &appName,
                                                                       const QList<AppMenuAction> &commands)
{
    QStringList keys;
    QHash<QString, QList<Row>> rows;
    for (const AppMenuAction &command : commands) {
        QStringList pieces = command.path.split(kPanelSeparator);
        const QString key = pieces.takeFirst();
        if (!rows.contains(key))
            keys << key;
        rows[key].append(Row{command.path, pieces.join(kPanelSeparator), command.shortcut});
    }
    QList<Group> out;
    for (const QString &key : std::as_const(keys))
        out.append(Group{QStringLiteral("menu-") + key, appName + kPanelSeparator + key,
                         rows.value(key).mid(0, kMaxRowsPerMenu)});
    out.append(builtInGroup());
    return out;
}

void ActionsPanelController::show()
{
    const std::optional<RunningApplication> app = m_s.frontmost ? m_s.frontmost() : std::nullopt;
    m_appName = app && !app->name.isEmpty() ? app->name : QStringLiteral("this app");
    m_groups = groupsFor(m_appName, {});
    const int generation = ++m_generation;
    m_reading = bool(app) && bool(m_s.menuCommands);
    Q_EMIT changed();
    if (!m_shown) {
        m_shown = true;
        Q_EMIT shownChanged(true);
    }
    Q_EMIT presented();
    if (m_reading)
        startDetached(readMenus(app, generation), QStringLiteral("[ActionsPanel] menus"));
}

QCoro::Task<> ActionsPanelController::readMenus(std::optional<RunningApplication> app, int generation)
{
    QPointer<ActionsPanelController> self(this);
    auto read = m_s.menuCommands(app);
    const QList<AppMenuAction> commands = co_await std::move(read);
    // A later show() (another application in front) has its own reading.
    if (!self || generation != m_generation)
        co_return;
    m_reading = false;
    verboseLog(QStringLiteral("[ActionsPanel] %1: %2 menu commands").arg(m_appName).arg(commands.size()));
    m_groups = groupsFor(m_appName, commands);
    Q_EMIT changed();
}

void ActionsPanelController::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    Q_EMIT shownChanged(false);
}

#include "moc_ActionsPanelController.cpp"
