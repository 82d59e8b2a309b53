#include "voicecommands/TallyformRequestBody.h"

#include "voicecommands/SystemAction.h"
#include "voicecommands/TallyformAnswers.h"
#include "voicecommands/VoiceIntent.h"

#include <QJsonArray>

namespace tallyformbody {

namespace {
const QString kNone = QStringLiteral("NONE");

QJsonObject choiceQuestion(const QJsonObject &instructions, const QJsonObject &criteria)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("choice")},
                       {QStringLiteral("instructions"), instructions},
                       {QStringLiteral("criteria"), criteria}};
}

QJsonObject premiseQuestion(const QString &premise, const QString &question)
{
    return QJsonObject{{QStringLiteral("premise"), premise}, {QStringLiteral("question"), question}};
}

QJsonArray strings(std::initializer_list<const char *> list)
{
    QJsonArray a;
    for (const char *s : list)
        a.append(QString::fromUtf8(s));
    return a;
}

QJsonObject intentQuestion(bool hasShortcuts, bool hasMenu)
{
    QJsonObject criteria;
    criteria.insert(
        QStringLiteral("dictation"),
        QJsonObject{
            {QStringLiteral("meaning"),
             QStringLiteral("Words the user wants written into the focused text field exactly as spoken: a message, "
                            "note, email, reply, list, code comment, or any prose.")},
            {QStringLiteral("tell"),
             QStringLiteral("Written content is usually addressed to a reader, describes, narrates, or asks a "
                            "person. It is not a bare imperative aimed at the machine.")},
            {QStringLiteral("examples"),
             strings({"can you open the report and send it to me by Friday", "let's meet at 3",
                      "I think we should do that", "please go to the store and buy milk",
                      "he told me to search my name"})}});
    criteria.insert(QStringLiteral("open_app"),
                    QJsonObject{{QStringLiteral("meaning"),
                                 QStringLiteral("A bare imperative to launch or switch to a desktop application, with "
                                                "nothing to do inside it. This includes Settings, the file manager, "
                                                "editors, and any installed app.")},
                                {QStringLiteral("examples"),
                                 strings({"open Chrome", "launch Terminal", "switch to Slack", "open Files",
                                          "open settings", "open calculator"})}});
    criteria.insert(
        QStringLiteral("browser"),
        QJsonObject{
            {QStringLiteral("meaning"),
             QStringLiteral("An imperative to do something on the web in the browser: go to a site (google, "
                            "youtube, wikipedia, a URL), search the web or search a site for something, click a "
                            "link, result, or button, fill a field, scroll, go back.")},
            {QStringLiteral("tell"),
             QStringLiteral("Starts with or amounts to: go to, open <site>, search for, google, look up online, "
                            "click, scroll, sign in, play <video>. The site name does not need '.com'.")},
            {QStringLiteral("examples"),
             strings({"go to google and search my name", "go to google.com and click the second result",
                      "open Chrome and go to wikipedia", "search YouTube for lo-fi", "google the weather in Athens",
                      "click the sign in button", "open youtube"})},
            {QStringLiteral("note"), QStringLiteral("'Open Chrome' alone with nothing to do there is open_app.")}});
    criteria.insert(QStringLiteral("shortcut"),
                    QJsonObject{{QStringLiteral("meaning"),
                                 QStringLiteral("An imperative to run one of the user's Shortcuts by name.")},
                                {QStringLiteral("available_shortcuts"),
                                 hasShortcuts ? QStringLiteral("Listed in the shortcut_target question.")
                                              : QStringLiteral("The user has no Shortcuts installed, so this intent "
                                                               "cannot apply.")}});
    criteria.insert(
        QStringLiteral("system"),
        QJsonObject{
            {QStringLiteral("meaning"),
             QStringLiteral("An imperative to control the computer itself or the frontmost app with a standard "
                            "command: volume, mute, play or pause, next track, lock the screen, take a screenshot, "
                            "dark mode, close window, minimize, undo, redo, copy, paste, select all, save.")},
            {QStringLiteral("examples"),
             strings({"volume up", "mute", "pause the music", "lock my screen", "take a screenshot",
                      "close this window", "select all", "undo that"})},
            {QStringLiteral("note"),
             QStringLiteral("Opening or switching to an application, including Settings, is open_app, never "
                            "system.")}});
    criteria.insert(
        QStringLiteral("app_action"),
        QJsonObject{{QStringLiteral("meaning"),
                     QStringLiteral("An imperative to do something inside `frontmost_app` with one of its own menu "
                                    "commands: create or add something new, insert, export, share, print, find, sort, "
                                    "rename, duplicate, change a view or format setting.")},
                    {QStringLiteral("examples"),
                     strings({"create a new note", "new note about the trip", "new folder", "export as PDF",
                              "insert a table", "show the sidebar", "make a new document called ideas"})},
                    {QStringLiteral("available_commands"),
                     hasMenu
                         ? QStringLiteral("Listed in the menu_item question.")
                         : QStringLiteral("No menu commands were read from the frontmost app, so this intent cannot "
                                          "apply.")},
                    {QStringLiteral("note"),
                     QStringLiteral("Trailing content after 'about', 'called', 'titled', or 'saying' is text to type "
                                    "afterwards; it does not make the utterance dictation.")}});
    criteria.insert(QStringLiteral("show_actions"),
                    QJsonObject{{QStringLiteral("meaning"),
                                 QStringLiteral("The user asks what they can say or do here: show, list, or hide the "
                                                "available actions or commands for the current app.")},
                                {QStringLiteral("examples"),
                                 strings({"what can I do here", "show me the actions", "list the commands",
                                          "what are my options", "hide the actions"})}});
    const QJsonObject instructions{
        {QStringLiteral("question"), QStringLiteral("What does the user want Vantorix to do with `utterance`?")},
        {QStringLiteral("rule"),
         QStringLiteral("Decide by the form of the words. A bare imperative aimed at the machine (go to…, open…, "
                        "search…, click…, mute, lock…) is an action even if `frontmost_app` is a text editor or "
                        "mail client; the user dictates commands the same way they dictate text. Prose, questions "
                        "to a person, or sentences that merely mention such verbs are dictation. "
                        "`previous_utterance` gives context for follow-ups like 'click the second result'.")}};
    return choiceQuestion(instructions, criteria);
}

QJsonObject addressedQuestion()
{
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("likelihood")},
        {QStringLiteral("instructions"),
         QStringLiteral("Is `utterance` an instruction for the computer to perform right now, rather than content "
                        "the user wants written down?")},
        {QStringLiteral("criteria"),
         QJsonObject{{QStringLiteral("true"),
                      QStringLiteral("A command to the machine: open, go to, click, search, "
                                     "play, mute, lock, run, what is …")},
                     {QStringLiteral("false"),
                      QStringLiteral("Prose, a message to someone, a note, or a sentence "
                                     "that only mentions such actions.")}}}};
}

QJsonObject systemQuestion()
{
    QJsonObject criteria;
    for (SystemAction a : systemaction::all())
        criteria.insert(systemaction::rawValue(a), systemaction::description(a));
    criteria.insert(kNone, QStringLiteral("No listed action matches the utterance."));
    return choiceQuestion(premiseQuestion(QStringLiteral("Assume `utterance` is a system or edit command for the "
                                                         "computer."),
                                          QStringLiteral("Which action is meant? Choose NONE if none of the listed "
                                                         "actions fits.")),
                          criteria);
}

QJsonObject contentCriteria(const QStringList &words)
{
    QJsonObject criteria;
    for (int n = 1; n < words.size(); ++n)
        criteria.insert(QString::number(n), words.mid(n).join(QLatin1Char(' ')));
    criteria.insert(kNone, QStringLiteral("Nothing should be typed; the utterance is only a command."));
    return criteria;
}

QJsonObject menuCriteria(const QStringList &menuPaths)
{
    QJsonObject criteria;
    for (const QString &p : menuPaths)
        criteria.insert(p, QJsonValue::Null);
    criteria.insert(kNone, QStringLiteral("No listed command is what the user asked for."));
    return criteria;
}

QString modelOr(const QString &model)
{
    return model;
}
} // namespace

QStringList contentStartOptions(int wordCount)
{
    QStringList options;
    for (int n = 1; n < wordCount; ++n)
        options << QString::number(n);
    options << kNone;
    return options;
}

QJsonObject classification(const QString &model, const QString &utterance, const VoiceRouteContext &context,
                           const QStringList &apps, const QStringList &shortcuts, const QStringList &menuPaths)
{
    QJsonObject state{
        {QStringLiteral("utterance"), utterance},
        {QStringLiteral("what_utterance_is"),
         QStringLiteral("Speech-to-text of what the user just dictated into Vantorix, a desktop dictation app. By "
                        "default the words are pasted into the focused text field of `frontmost_app`.")},
        {QStringLiteral("frontmost_app"), context.frontmostApp},
        {QStringLiteral("frontmost_app_is_web_browser"), context.frontmostIsWebBrowser()},
        {QStringLiteral("frontmost_app_menu_commands_available"), int(menuPaths.size())},
        {QStringLiteral("ai_agent_conversation_open"), context.agentModeActive},
    };
    if (context.previousUtterance && !context.previousUtterance->isEmpty())
        state.insert(QStringLiteral("previous_utterance"), *context.previousUtterance);

    QJsonObject questions;
    questions.insert(QStringLiteral("intent"), intentQuestion(!shortcuts.isEmpty(), !menuPaths.isEmpty()));
    questions.insert(QStringLiteral("addressed_to_computer"), addressedQuestion());
    questions.insert(QStringLiteral("system_action"), systemQuestion());
    if (!apps.isEmpty()) {
        QJsonObject target;
        for (const QString &name : apps)
            target.insert(name, QStringLiteral("The desktop application named \"%1\".").arg(name));
        target.insert(kNone, QStringLiteral("No listed application is the one the user means."));
        questions.insert(
            QStringLiteral("app_target"),
            choiceQuestion(premiseQuestion(QStringLiteral("Assume `utterance` asks to open or switch to an "
                                                          "application."),
                                           QStringLiteral("Which listed application does the user mean? Spoken "
                                                          "names are loose: 'chrome' is Google Chrome, 'vs code' or "
                                                          "'code' is Visual Studio Code, 'terminal' is Terminal, "
                                                          "'files' is the file manager, 'settings' is Settings.")),
                           target));
        QJsonObject actionApp;
        actionApp.insert(QStringLiteral("FRONTMOST"),
                         QStringLiteral("The app already in front (%1). The utterance names no other app.")
                             .arg(context.frontmostApp));
        for (const QString &name : apps)
            actionApp.insert(name, QStringLiteral("The utterance says to do this in %1.").arg(name));
        questions.insert(QStringLiteral("action_app"),
                         choiceQuestion(premiseQuestion(QStringLiteral("Assume `utterance` asks for an action on "
                                                                       "this computer."),
                                                        QStringLiteral("Which application should carry it out? "
                                                                       "Choose FRONTMOST unless the words name a "
                                                                       "different app to go to or switch to first.")),
                                        actionApp));
    }
    const QStringList words = tallyformanswers::words(utterance);
    if (!menuPaths.isEmpty() && words.size() >= 2) {
        QJsonObject instructions = premiseQuestion(
            QStringLiteral("Assume `utterance` asks the app to create, add, or name something (a note, folder, "
                           "document, event, message)."),
            QStringLiteral("Which suffix of the utterance is the content or title to type into the new item? Pick "
                           "the suffix that begins right after the command words and any connector like 'about', "
                           "'for', 'on', 'called', 'titled', 'saying', 'that says', 'with'. Keep the whole "
                           "content; do not cut words that belong to it. Choose NONE if the user gave no "
                           "content."));
        instructions.insert(QStringLiteral("examples"),
                            strings({"new note about the trip → the trip",
                                     "create a folder called work stuff → work stuff", "new note → NONE"}));
        questions.insert(QStringLiteral("content_start"), choiceQuestion(instructions, contentCriteria(words)));
    }
    if (!menuPaths.isEmpty())
        questions.insert(
            QStringLiteral("menu_item"),
            choiceQuestion(premiseQuestion(QStringLiteral("Assume `utterance` asks `frontmost_app` to "
                                                          "run one of its menu commands."),
                                           QString::fromUtf8("Which command does the user mean? Match by meaning: "
                                                             "'new note' is File › New Note, 'export it as a PDF' is "
                                                             "an Export as PDF item, 'find' is Edit › Find. Choose "
                                                             "NONE if nothing listed fits.")),
                           menuCriteria(menuPaths)));
    if (!shortcuts.isEmpty()) {
        QJsonObject criteria;
        for (const QString &name : shortcuts)
            criteria.insert(name, QStringLiteral("The user's Shortcut named \"%1\".").arg(name));
        criteria.insert(kNone, QStringLiteral("No listed Shortcut is the one the user means."));
        questions.insert(QStringLiteral("shortcut_target"),
                         choiceQuestion(premiseQuestion(QStringLiteral("Assume `utterance` asks to run one of the "
                                                                       "user's Shortcuts."),
                                                        QStringLiteral("Which listed Shortcut does the user mean?")),
                                        criteria));
    }
    return QJsonObject{{QStringLiteral("model"), modelOr(model)},
                       {QStringLiteral("state"), state},
                       {QStringLiteral("questions"), questions}};
}

QJsonObject menuRequest(const QString &model, const QString &utterance, const QString &appName,
                        const QStringList &menuPaths)
{
    QJsonObject questions;
    questions.insert(
        QStringLiteral("menu_item"),
        choiceQuestion(premiseQuestion(QStringLiteral("`utterance` asks %1 to run one of its menu commands. Ignore "
                                                      "any part of it that only said to go to %1.")
                                           .arg(appName),
                                       QString::fromUtf8("Which command does the user mean? Match by meaning: 'new "
                                                         "note' is File › New Note, 'export it as a PDF' is an "
                                                         "Export as PDF item. Choose NONE if nothing listed fits.")),
                       menuCriteria(menuPaths)));
    const QStringList words = tallyformanswers::words(utterance);
    if (words.size() >= 2)
        questions.insert(
            QStringLiteral("content_start"),
            choiceQuestion(premiseQuestion(QStringLiteral("Assume `utterance` asks %1 to create, add, or name "
                                                          "something.")
                                               .arg(appName),
                                           QStringLiteral("Which suffix of the utterance is the content or title to "
                                                          "type into the new item? Skip the command words and any "
                                                          "connector like 'about', 'for', 'called', 'titled', "
                                                          "'saying'. Choose NONE if the user gave no content.")),
                           contentCriteria(words)));
    return QJsonObject{{QStringLiteral("model"), modelOr(model)},
                       {QStringLiteral("state"),
                        QJsonObject{{QStringLiteral("utterance"), utterance}, {QStringLiteral("app"), appName}}},
                       {QStringLiteral("questions"), questions}};
}

} // namespace tallyformbody
