#include "platform/desktop/linux/ExportedMenuParsing.h"

#include <QDBusArgument>
#include <QDBusVariant>
#include <QSet>

namespace exportedmenus {

namespace {

const QString kApplicationPrefix = QStringLiteral("app.");
const QString kWindowPrefix = QStringLiteral("win.");
// A string target longer than this is no parameter a menu item means.
constexpr int kMaxTargetChars = 1024;

// A plain value carried as an action's parameter, or none.
std::optional<QVariant> plainTarget(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Double:
        return value;
    case QMetaType::QString:
        if (value.toString().size() <= kMaxTargetChars)
            return value;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A bounded title, or none (empty, or too long to be one).
std::optional<QString> titleOf(const QString &label, const Limits &limits)
{
    if (label.size() > limits.maxTitleChars)
        return std::nullopt;
    QString title = plainLabel(label);
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

QString boundedShortcut(const QString &shortcut, const Limits &limits)
{
    return shortcut.size() <= limits.maxShortcutChars ? shortcut : QString();
}

// The (group, menu) pair a link names, or none.
std::optional<GMenuId> linkOf(const QDBusVariant &value)
{
    const QVariant v = value.variant();
    if (v.userType() != qMetaTypeId<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("(uu)"))
        return std::nullopt;
    uint group = 0, menu = 0;
    arg.beginStructure();
    arg >> group >> menu;
    arg.endStructure();
    return GMenuId{group, menu};
}

struct GMenuWalk {
    const GMenuMenus &menus;
    const GMenuSource *source; // null: only the missing groups are gathered
    const Limits &limits;
    int visits = 0;
    QList<uint> missing;

    bool spent() const { return visits >= limits.maxVisits; }

    void noteMissing(const GMenuId &id)
    {
        if (!menus.contains(id) && !missing.contains(id.first) && missing.size() < limits.maxGroups)
            missing.append(id.first);
    }

    std::optional<ExportedMenuTarget> targetOf(const GMenuItem &item, bool &enabled) const
    {
        const QHash<QString, bool> *group = nullptr;
        QString path;
        QString name;
        if (item.action.startsWith(kApplicationPrefix)) {
            group = &source->applicationActions;
            path = source->applicationPath;
            name = item.action.mid(kApplicationPrefix.size());
        } else if (item.action.startsWith(kWindowPrefix)) {
            group = &source->windowActions;
            path = source->windowPath;
            name = item.action.mid(kWindowPrefix.size());
        } else {
            return std::nullopt;
        }
        const auto it = group->constFind(name);
        if (path.isEmpty() || name.isEmpty() || it == group->cend() || !item.targetUsable)
            return std::nullopt;
        enabled = *it;
        ExportedMenuTarget target;
        target.kind = ExportedMenuTarget::Kind::Action;
        target.service = source->service;
        target.pid = source->pid;
        target.path = path;
        target.action = name;
        if (item.target.isValid())
            target.parameter = {item.target};
        return target;
    }

    QList<ExportedMenuEntry> walk(const GMenuId &id, int level, int nesting)
    {
        QList<ExportedMenuEntry> out;
        const auto menu = menus.constFind(id);
        if (menu == menus.cend()) {
            noteMissing(id);
            return out;
        }
        for (const GMenuItem &item : *menu) {
            if (spent())
                break;
            ++visits;
            if (item.section) {
                if (nesting < limits.maxSectionNesting)
                    out.append(walk(*item.section, level, nesting + 1));
                continue;
            }
            const std::optional<QString> title = titleOf(item.label, limits);
            if (item.submenu) {
                if (!title || level >= limits.maxLevels)
                    continue;
                ExportedMenuEntry entry;
                entry.title = *title;
                entry.children = walk(*item.submenu, level + 1, 0);
                out.append(std::move(entry));
                continue;
            }
            if (!title || !source)
                continue;
            bool enabled = true;
            const std::optional<ExportedMenuTarget> target = targetOf(item, enabled);
            if (!target)
                continue;
            ExportedMenuEntry entry;
            entry.title = *title;
            entry.shortcut = boundedShortcut(item.accel, limits);
            entry.enabled = enabled;
            entry.target = *target;
            out.append(std::move(entry));
        }
        return out;
    }
};

struct DbusmenuWalk {
    const QString &service;
    const QString &path;
    qint64 pid;
    const Limits &limits;
    int visits = 0;

    static bool hidden(const DbusmenuNode &node)
    {
        const QVariant visible = node.properties.value(QStringLiteral("visible"));
        return (visible.typeId() == QMetaType::Bool && !visible.toBool())
            || node.properties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
    }

    QList<ExportedMenuEntry> walk(const DbusmenuNode &parent, int level)
    {
        QList<ExportedMenuEntry> out;
        for (const DbusmenuNode &node : parent.children) {
            if (visits >= limits.maxVisits)
                break;
            ++visits;
            if (hidden(node))
                continue;
            const std::optional<QString> title = titleOf(node.properties.value(QStringLiteral("label")).toString(),
                                                         limits);
            if (!title)
                continue;
            ExportedMenuEntry entry;
            entry.title = *title;
            const QVariant enabled = node.properties.value(QStringLiteral("enabled"));
            entry.enabled = enabled.typeId() != QMetaType::Bool || enabled.toBool();
            entry.shortcut = boundedShortcut(node.properties.value(QStringLiteral("shortcut")).toString(), limits);
            const bool submenu = !node.children.isEmpty()
                || node.properties.value(QStringLiteral("children-display")).toString() == QLatin1String("submenu");
            if (submenu) {
                if (level >= limits.maxLevels)
                    continue;
                entry.children = walk(node, level + 1);
            } else {
                entry.target.kind = ExportedMenuTarget::Kind::Item;
                entry.target.service = service;
                entry.target.pid = pid;
                entry.target.path = path;
                entry.target.itemId = node.id;
            }
            out.append(std::move(entry));
        }
        return out;
    }
};

void gatherUnfilled(const DbusmenuNode &parent, int level, const Limits &limits, int &visits, QList<int> &out)
{
    for (const DbusmenuNode &node : parent.children) {
        if (visits >= limits.maxVisits || out.size() >= limits.maxGroups)
            return;
        ++visits;
        if (DbusmenuWalk::hidden(node))
            continue;
        if (!node.children.isEmpty()) {
            if (level < limits.maxLevels)
                gatherUnfilled(node, level + 1, limits, visits, out);
        } else if (level < limits.maxLevels
                   && node.properties.value(QStringLiteral("children-display")).toString()
                       == QLatin1String("submenu")) {
            out.append(node.id);
        }
    }
}

// The first key combination of a dbusmenu shortcut (aas): "Control+Shift+s".
QString shortcutOf(const QDBusVariant &value, const Limits &limits)
{
    const QVariant v = value.variant();
    if (v.userType() != qMetaTypeId<QDBusArgument>())
        return {};
    const QDBusArgument arg = v.value<QDBusArgument>();
    if (arg.currentSignature() != QLatin1String("aas"))
        return {};
    QStringList first;
    arg.beginArray();
    if (!arg.atEnd()) {
        arg.beginArray();
        while (!arg.atEnd() && first.size() < 8) {
            QString key;
            arg >> key;
            first << key.left(limits.maxShortcutChars);
        }
        arg.endArray();
    }
    arg.endArray();
    return first.join(QLatin1Char('+'));
}

std::optional<DbusmenuNode> readNode(const QDBusArgument &arg, int level, int &budget, const Limits &limits)
{
    if (arg.currentSignature() != QLatin1String("(ia{sv}av)") || budget <= 0)
        return std::nullopt;
    --budget;
    DbusmenuNode node;
    arg.beginStructure();
    arg >> node.id;
    arg.beginMap();
    int properties = 0;
    while (!arg.atEnd() && properties++ < limits.maxProperties) {
        QString key;
        QDBusVariant value;
        arg.beginMapEntry();
        arg >> key >> value;
        arg.endMapEntry();
        if (key == QLatin1String("shortcut")) {
            node.properties.insert(key, shortcutOf(value, limits));
        } else if (key == QLatin1String("label") || key == QLatin1String("type")
                   || key == QLatin1String("children-display")) {
            if (value.variant().typeId() == QMetaType::QString)
                node.properties.insert(key, value.variant().toString().left(limits.maxTitleChars + 1));
        } else if (key == QLatin1String("enabled") || key == QLatin1String("visible")) {
            if (value.variant().typeId() == QMetaType::Bool)
                node.properties.insert(key, value.variant());
        }
    }
    arg.endMap();
    arg.beginArray();
    while (!arg.atEnd() && budget > 0 && level < limits.maxLevels) {
        QDBusVariant child;
        arg >> child;
        const QVariant v = child.variant();
        if (v.userType() != qMetaTypeId<QDBusArgument>())
            continue;
        if (std::optional<DbusmenuNode> read = readNode(v.value<QDBusArgument>(), level + 1, budget, limits))
            node.children.append(std::move(*read));
    }
    arg.endArray();
    arg.endStructure();
    return node;
}

} // namespace

QString plainLabel(const QString &label)
{
    QString out;
    out.reserve(label.size());
    for (qsizetype i = 0; i < label.size(); ++i) {
        const QChar c = label.at(i);
        if (c == QLatin1Char('_')) {
            // "__" is a shown underscore; a single one marks the mnemonic.
            if (i + 1 < label.size() && label.at(i + 1) == QLatin1Char('_')) {
                out.append(c);
                ++i;
            }
            continue;
        }
        out.append(c.category() == QChar::Other_Control ? QChar(QLatin1Char(' ')) : c);
    }
    return out.simplified();
}

bool isValidBusName(const QString &name, const Limits &limits)
{
    if (name.isEmpty() || name.size() > limits.maxNameChars)
        return false;
    const bool unique = name.startsWith(QLatin1Char(':'));
    const QStringList elements = (unique ? name.mid(1) : name).split(QLatin1Char('.'));
    if (elements.size() < 2)
        return false;
    for (const QString &element : elements) {
        if (element.isEmpty() || (!unique && element.at(0).isDigit()))
            return false;
        for (const QChar c : element)
            if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                  || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_')
                  || c == QLatin1Char('-')))
                return false;
    }
    return true;
}

bool isValidObjectPath(const QString &path, const Limits &limits)
{
    if (path.isEmpty() || path.size() > limits.maxPathChars || path.at(0) != QLatin1Char('/'))
        return false;
    if (path == QLatin1String("/"))
        return true;
    const QStringList elements = path.mid(1).split(QLatin1Char('/'));
    for (const QString &element : elements) {
        if (element.isEmpty())
            return false;
        for (const QChar c : element)
            if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                  || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_')))
                return false;
    }
    return true;
}

QList<uint> missingGMenuGroups(const GMenuMenus &menus, const Limits &limits)
{
    GMenuWalk walk{menus, nullptr, limits, 0, {}};
    walk.walk(GMenuId{0, 0}, 1, 0);
    return walk.missing;
}

QList<ExportedMenuEntry> gmenuEntries(const GMenuMenus &menus, const GMenuSource &source, const Limits &limits)
{
    GMenuWalk walk{menus, &source, limits, 0, {}};
    return walk.walk(GMenuId{0, 0}, 1, 0);
}

bool readGMenuStart(const QDBusArgument &reply, GMenuMenus &menus, int &budget, const Limits &limits)
{
    if (reply.currentSignature() != QLatin1String("a(uuaa{sv})"))
        return false;
    reply.beginArray();
    while (!reply.atEnd() && budget > 0) {
        --budget;
        uint group = 0, menu = 0;
        QList<GMenuItem> items;
        reply.beginStructure();
        reply >> group >> menu;
        reply.beginArray();
        while (!reply.atEnd() && budget > 0) {
            --budget;
            GMenuItem item;
            reply.beginMap();
            int properties = 0;
            while (!reply.atEnd() && properties++ < limits.maxProperties) {
                QString key;
                QDBusVariant value;
                reply.beginMapEntry();
                reply >> key >> value;
                reply.endMapEntry();
                const QVariant v = value.variant();
                if (key == QLatin1String(":section")) {
                    item.section = linkOf(value);
                } else if (key == QLatin1String(":submenu")) {
                    item.submenu = linkOf(value);
                } else if (key == QLatin1String("target")) {
                    const std::optional<QVariant> target = plainTarget(v);
                    item.targetUsable = target.has_value();
                    item.target = target.value_or(QVariant());
                } else if (v.typeId() == QMetaType::QString) {
                    // Kept one past the limit, so that a title too long is seen as such.
                    const QString text = v.toString().left(limits.maxTitleChars + 1);
                    if (key == QLatin1String("label"))
                        item.label = text;
                    else if (key == QLatin1String("action"))
                        item.action = text;
                    else if (key == QLatin1String("accel"))
                        item.accel = text;
                }
            }
            reply.endMap();
            items.append(std::move(item));
        }
        reply.endArray();
        reply.endStructure();
        menus.insert(GMenuId{group, menu}, std::move(items));
    }
    reply.endArray();
    return true;
}

std::optional<QHash<QString, bool>> readActionDescriptions(const QDBusArgument &reply, const Limits &limits)
{
    if (reply.currentSignature() != QLatin1String("a{s(bgav)}"))
        return std::nullopt;
    QHash<QString, bool> out;
    reply.beginMap();
    while (!reply.atEnd() && out.size() < limits.maxActions) {
        QString name;
        bool enabled = false;
        reply.beginMapEntry();
        reply >> name;
        reply.beginStructure();
        reply >> enabled;
        // The parameter's type and the state are not needed: passed over unread.
        reply.endStructure();
        reply.endMapEntry();
        if (name.size() <= limits.maxTitleChars)
            out.insert(name, enabled);
    }
    reply.endMap();
    return out;
}

QList<ExportedMenuEntry> dbusmenuEntries(const DbusmenuNode &root, const QString &service, const QString &path,
                                         qint64 pid, const Limits &limits)
{
    DbusmenuWalk walk{service, path, pid, limits};
    return walk.walk(root, 1);
}

QList<int> unfilledDbusmenuSubmenus(const DbusmenuNode &root, const Limits &limits)
{
    QList<int> out;
    int visits = 0;
    gatherUnfilled(root, 1, limits, visits, out);
    return out;
}

std::optional<DbusmenuNode> readDbusmenuLayout(const QDBusArgument &node, int &budget, const Limits &limits)
{
    return readNode(node, 0, budget, limits);
}

} // namespace exportedmenus
