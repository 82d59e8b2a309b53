#include "agent/core/AgentToolCall.h"

#include <QHash>
#include <QStringList>

namespace {
struct ToolPresentation {
    const char *label;
    const char *icon;
};

const QHash<QString, ToolPresentation> &toolPresentations()
{
    static const QHash<QString, ToolPresentation> table{
        {QStringLiteral("read"), {"Reading file", "doc.text"}},
        {QStringLiteral("read_file"), {"Reading file", "doc.text"}},
        {QStringLiteral("bash"), {"Running command", "terminal"}},
        {QStringLiteral("run_command"), {"Running command", "terminal"}},
        {QStringLiteral("edit"), {"Editing file", "pencil"}},
        {QStringLiteral("write"), {"Writing file", "square.and.pencil"}},
        {QStringLiteral("write_file"), {"Writing file", "square.and.pencil"}},
        {QStringLiteral("grep"), {"Searching in files", "text.magnifyingglass"}},
        {QStringLiteral("search_in_files"), {"Searching in files", "text.magnifyingglass"}},
        {QStringLiteral("find"), {"Finding files", "magnifyingglass"}},
        {QStringLiteral("search_files"), {"Searching files", "magnifyingglass"}},
        {QStringLiteral("ls"), {"Listing directory", "folder"}},
        {QStringLiteral("list_directory"), {"Listing directory", "folder"}},
        {QStringLiteral("delegate"), {"Delegating to subagent", "person.2"}},
        {QStringLiteral("web_search"), {"Searching the web", "globe"}},
        {QStringLiteral("get_system_info"), {"Getting system info", "info.circle"}},
    };
    return table;
}
} // namespace

QString AgentToolCall::actionLabel() const
{
    const auto it = toolPresentations().constFind(name);
    if (it != toolPresentations().constEnd())
        return QString::fromUtf8(it->label);
    QString words = name;
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    bool start = true;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QChar c = words.at(i);
        if (c.isSpace()) {
            start = true;
            continue;
        }
        words[i] = start ? c.toUpper() : c.toLower();
        start = false;
    }
    return words;
}

QString AgentToolCall::iconName() const
{
    const auto it = toolPresentations().constFind(name);
    return it != toolPresentations().constEnd() ? QString::fromUtf8(it->icon) : QStringLiteral("bolt");
}

QString AgentToolCall::detail() const
{
    static const QStringList keys{QStringLiteral("path"),      QStringLiteral("file"),     QStringLiteral("filePath"),
                                  QStringLiteral("file_path"), QStringLiteral("command"),  QStringLiteral("cmd"),
                                  QStringLiteral("pattern"),   QStringLiteral("query"),    QStringLiteral("url"),
                                  QStringLiteral("dir"),       QStringLiteral("directory")};
    for (const QString &key : keys) {
        const QJsonValue v = input.value(key);
        if (v.isString() && !v.toString().isEmpty())
            return v.toString();
    }
    return {};
}
