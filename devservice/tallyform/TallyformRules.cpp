#include "devservice/tallyform/TallyformRules.h"

#include <QJsonArray>
#include <QStringList>

namespace devservice::tallyformrules {

namespace {
QJsonObject choose(const QStringList &options, const QString &choice)
{
    QJsonObject probabilities;
    const double rest = options.size() > 1 ? 0.1 / double(options.size() - 1) : 0;
    for (const QString &o : options)
        probabilities.insert(o, o == choice ? (options.size() > 1 ? 0.9 : 1.0) : rest);
    return QJsonObject{{"choice", choice}, {"probabilities", probabilities}, {"confidence", 0.9}};
}

QString normalized(const QString &text)
{
    QString out;
    for (QChar c : text.toLower())
        out += c.isLetterOrNumber() ? c : QChar(' ');
    return out.simplified();
}

QString appAfterVerb(const QString &utterance)
{
    static const QStringList verbs = {"open ", "launch ", "switch to ", "start "};
    const QString u = normalized(utterance);
    for (const QString &v : verbs)
        if (u.startsWith(v))
            return u.mid(v.size());
    return {};
}
} // namespace

QJsonObject answer(const QJsonObject &request)
{
    const QString utterance = request.value("state").toObject().value("utterance").toString();
    const QJsonObject questions = request.value("questions").toObject();
    const QString spokenApp = appAfterVerb(utterance);
    const QString spoken = normalized(utterance);

    auto optionsOf = [&](const QString &name) {
        return questions.value(name).toObject().value("criteria").toObject().keys();
    };
    QString app;
    for (const QString &o : optionsOf("app_target"))
        if (!spokenApp.isEmpty() && normalized(o) == spokenApp)
            app = o;
    QString system;
    for (const QString &o : optionsOf("system_action"))
        if (o != "NONE" && spoken == QString(o).replace('_', ' '))
            system = o;

    // A menu command named by its own title ("new note" for "File › New Note").
    QString menu;
    for (const QString &o : optionsOf("menu_item"))
        if (o != "NONE" && spoken == normalized(o.section(QString::fromUtf8(" \u203A "), -1)))
            menu = o;

    // One of the user's shortcuts run by its name ("run my backup").
    QString shortcut;
    for (const QString &o : optionsOf("shortcut_target"))
        if (o != "NONE" && (spoken == "run " + normalized(o) || spoken == "run my " + normalized(o)))
            shortcut = o;

    QString intent = QStringLiteral("dictation");
    if (!app.isEmpty())
        intent = "open_app";
    else if (!shortcut.isEmpty())
        intent = "shortcut";
    else if (!system.isEmpty())
        intent = "system";
    else if (!menu.isEmpty())
        intent = "app_action";
    else if (spoken.startsWith("show actions") || spoken.startsWith("what can i say"))
        intent = "show_actions";

    QJsonObject answers;
    for (auto it = questions.begin(); it != questions.end(); ++it) {
        const QString name = it.key();
        if (name == "addressed_to_computer") {
            answers.insert(name, QJsonObject{{"likelihood", intent == "dictation" ? 0.1 : 0.95}});
            continue;
        }
        const QStringList options = optionsOf(name);
        if (options.isEmpty())
            continue;
        QString choice;
        if (name == "intent")
            choice = intent;
        else if (name == "app_target")
            choice = app.isEmpty() ? "NONE" : app;
        else if (name == "system_action")
            choice = system.isEmpty() ? "NONE" : system;
        else if (name == "action_app")
            choice = "FRONTMOST";
        else if (name == "menu_item")
            choice = menu.isEmpty() ? "NONE" : menu;
        else if (name == "shortcut_target" && !shortcut.isEmpty())
            choice = shortcut;
        else
            choice = options.contains("NONE") ? "NONE" : options.first();
        answers.insert(name, choose(options, choice));
    }
    return answers;
}

} // namespace devservice::tallyformrules
