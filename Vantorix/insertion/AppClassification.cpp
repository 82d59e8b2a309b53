#include "insertion/AppClassification.h"

#include "screencontext/browserpage/BrowserVerdicts.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <atomic>

namespace classification {

const QStringList &browserIdentifiers()
{
    static const QStringList ids = {
        QStringLiteral("com.google.Chrome"),       QStringLiteral("com.apple.Safari"),
        QStringLiteral("com.microsoft.edgemac"),   QStringLiteral("org.mozilla.firefox"),
        QStringLiteral("com.brave.Browser"),       QStringLiteral("company.thebrowser.Browser"),
        QStringLiteral("com.operasoftware.Opera"),
    };
    return ids;
}

namespace {
// Asked from the GUI thread and from the readers of other applications.
std::atomic<BrowserVerdicts *> g_browserVerdicts = nullptr;
} // namespace

bool isWebBrowser(const RunningApplication &app)
{
    BrowserVerdicts *verdicts = g_browserVerdicts.load();
    return verdicts && verdicts->isWebBrowser(app);
}

void installBrowserVerdicts(BrowserVerdicts *verdicts)
{
    g_browserVerdicts.store(verdicts);
}

QString browserIdentifier(const QString &desktopId)
{
    // Desktop ids (window classes in lower case) of the browsers of this desktop.
    static const QHash<QString, QString> table = {
        {QStringLiteral("google-chrome"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("google-chrome-stable"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("chromium"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("chromium-browser"), QStringLiteral("com.google.Chrome")},
        {QStringLiteral("microsoft-edge"), QStringLiteral("com.microsoft.edgemac")},
        {QStringLiteral("firefox"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("firefox-esr"), QStringLiteral("org.mozilla.firefox")},
        {QStringLiteral("brave-browser"), QStringLiteral("com.brave.Browser")},
        {QStringLiteral("opera"), QStringLiteral("com.operasoftware.Opera")},
    };
    return table.value(desktopId.toLower());
}

namespace {
QDir programDir(const RunningApplication &app)
{
    if (app.executable.isEmpty())
        return QDir();
    return QFileInfo(app.executable).absoluteDir();
}
} // namespace

bool isChromiumApp(const RunningApplication &app)
{
    if (app.executable.isEmpty())
        return false;
    return QFileInfo::exists(programDir(app).filePath(QStringLiteral("resources.pak")));
}

bool isElectronApp(const RunningApplication &app)
{
    if (app.executable.isEmpty())
        return false;
    return QFileInfo::exists(programDir(app).filePath(QStringLiteral("resources/app.asar")));
}

bool prefersKeyboardInsertion(const RunningApplication &app, bool inWebContent)
{
    if (browserIdentifiers().contains(browserIdentifier(app.desktopId)))
        return true;
    if (isElectronApp(app))
        return true;
    return inWebContent;
}

bool isTerminal(const RunningApplication &app)
{
    static const QStringList terminals = {
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("urxvt"),
        QStringLiteral("lxterminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("wezterm"),
        QStringLiteral("foot"),
        QStringLiteral("st-256color"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("sakura"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("terminology"),
        QStringLiteral("roxterm"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("rxvt"),
        QStringLiteral("rxvt-unicode"),
        QStringLiteral("stterm"),
        QStringLiteral("x-terminal-emulator"),
        QStringLiteral("yakuake"),
        QStringLiteral("cool-retro-term"),
        QStringLiteral("deepin-terminal"),
    };
    return terminals.contains(app.desktopId.toLower());
}

bool pastesClipboardByNoKey(const RunningApplication &app)
{
    static const QStringList terminals = {QStringLiteral("xterm"), QStringLiteral("uxterm")};
    return terminals.contains(app.desktopId.toLower());
}

bool isKeyboardEditor(const RunningApplication &app)
{
    // The toolkit names the window's class after the program's name: Debian's
    // builds started by their own names are "Emacs-gtk", "Emacs-lucid" …
    // Their Ctrl+V is no paste either: Vim's (a literal key, a block
    // selection) and the Athena text's (the next page, xedit).
    static const QStringList editors = {QStringLiteral("emacs"), QStringLiteral("xemacs"), QStringLiteral("gvim"),
                                        QStringLiteral("xedit")};
    const QString id = app.desktopId.toLower();
    return editors.contains(id) || id.startsWith(QLatin1String("emacs-"));
}

} // namespace classification
