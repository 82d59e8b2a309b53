#pragma once
// Steps the read-aloud desktop tests share: the reader's key pressed
// through XTest, the program started with the reader on, a line selected in
// the field helper or a Tk window, the words' boxes where the accessibility
// service puts them, Debian's chromium on a page, and the marks the program
// logged.

#include "DesktopSession.h"

#include "support/FieldHelperProcess.h"

#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include "Vantorix/hotkeys/x11/XTestKeyboard.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdlib>
#include <memory>

namespace readaloud {

inline void pressReaderKey(xtest::Keyboard &keys)
{
    keys.press(XK_Super_L);
    keys.press(XK_Alt_L);
    keys.tap(XK_r);
    keys.release(XK_Alt_L);
    keys.release(XK_Super_L);
}

inline const QString kReaderOn = QStringLiteral("[ScreenReaderCenter] reader on, key Super+Alt+R (status 0)");

// The program with the reader on and the cloud voice's key saved (none
// saved when `cloudKey` is empty), until the reader has taken its key.
inline bool startWithReaderOn(desktop::App &app, const QString &cloudKey, const QStringList &arguments = {})
{
    const std::unique_ptr<UserDefaults> written = desktop::programSettings();
    written->setBool(readersettings::kEnabled.name, true);
    if (!written->synchronize())
        return false;
    if (cloudKey.isEmpty())
        AzureKeyStore(desktop::programKeyring()).removeKey();
    else
        AzureKeyStore(desktop::programKeyring()).saveKey(cloudKey);
    return app.start(arguments) && app.waitForLog(kReaderOn, 30000);
}

// The field helper's line holding `text`, its window in front and the line
// focused; all of it selected when `select`.
inline bool showLineInHelper(testsupport::FieldHelperProcess &helper, const QString &text, bool select = true)
{
    return helper.start() && helper.command("set line " + QUrl::toPercentEncoding(text)) == "ok"
        && helper.command("activate") == "ok" && helper.command("focus line") == "ok"
        && (!select || helper.command("select line") == "ok");
}

inline bool haveTk()
{
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), QStringLiteral("import tkinter")})
        == 0;
}

// tk_text.py started and its window in front.
inline bool startTkText(testsupport::FieldHelperProcess &tk, const QStringList &extra = {})
{
    return tk.startProgram(QStringLiteral("/usr/bin/python3"),
                           QStringList{qEnvironmentVariable("VANTORIX_SOURCE_DIR")
                                       + QStringLiteral("/tests/Vantorix/shell/desktop/tk_text.py")}
                               + extra)
        && QTest::qWaitFor([] { return desktop::describeActiveWindow().contains(QLatin1String("\"tktext\"")); }, 20000);
}

// Where the accessibility service puts each of the passage's words (one
// space apart) in the element; an empty box for a word it does not place.
inline QList<QRectF> wordBoxes(LinuxAccessibility &accessibility, const ElementRef &element, const QString &passage)
{
    QList<QRectF> boxes;
    qint64 at = 0;
    for (const QString &word : passage.split(QLatin1Char(' '))) {
        const std::optional<QRectF> box = QCoro::waitFor(accessibility.textBounds(element, TextRange{at, word.size()}));
        boxes.append(box.value_or(QRectF()));
        at += word.size() + 1;
    }
    return boxes;
}

// Settings › Read aloud opened from the tray once the program is up.
inline bool openReadAloudPane(desktop::App &app, LinuxAccessibility &accessibility)
{
    if (!app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000)
        || !desktop::openSettingsFromTheTray(app))
        return false;
    std::optional<QRect> pane;
    if (!QTest::qWaitFor(
            [&] {
                return (pane = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Read aloud")))
                    .has_value();
            },
            10000))
        return false;
    desktop::click(pane->center());
    return true;
}

// Three clicks at the point, as a user selects a paragraph.
inline void tripleClick(const QPoint &at)
{
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                  QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"), QStringLiteral("--delay"),
                  QStringLiteral("80"), QStringLiteral("1")});
}

// "x,y wxh", for messages.
inline QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The marks the program logged, by word: "mark on word N at x,y wxh".
inline QMap<int, QRectF> loggedMarks(const QString &log)
{
    static const QRegularExpression line(
        QStringLiteral(R"(mark on word (\d+) at (-?[\d.]+),(-?[\d.]+) ([\d.]+)x([\d.]+))"));
    QMap<int, QRectF> marks;
    for (auto it = line.globalMatch(log); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        marks.insert(m.captured(1).toInt(),
                     QRectF(m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(),
                            m.captured(5).toDouble()));
    }
    return marks;
}

inline bool near(const QRectF &a, const QRectF &b, double slack)
{
    return std::abs(a.left() - b.left()) <= slack && std::abs(a.top() - b.top()) <= slack
        && std::abs(a.right() - b.right()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
}

// Debian's chromium on a local page, its tree on the accessibility bus (as
// with a screen reader running), in a profile of its own; ended with the
// test.
class Chromium {
public:
    bool start(const QString &pageFile, const QStringList &extra = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ACCESSIBILITY_ENABLED"), QStringLiteral("1"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral("chromium"),
                        QStringList{"--no-sandbox", "--user-data-dir=" + m_profile.path(), "--no-first-run",
                                    "--no-default-browser-check", "--password-store=basic", "--disable-gpu",
                                    "--force-renderer-accessibility", "--new-window"}
                            + extra + QStringList{QUrl::fromLocalFile(pageFile).toString()});
        return m_process.waitForStarted(10000);
    }
    ~Chromium()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    qint64 processId() const { return m_process.processId(); }

private:
    QTemporaryDir m_profile;
    QProcess m_process;
};

} // namespace readaloud
