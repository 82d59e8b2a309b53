// The Home and History pages in the real program on a private desktop,
// opened from the tray: Home's "Recent" shows the stand-in's latest
// dictations; History lists them, plays a kept recording (the stand-in serves
// it), shows "No audio kept" for a recording whose address is a file (nothing
// is fetched), types a dictation into a second program's field with "Paste
// into the app", and deletes one after asking.

#include "DesktopSession.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QJsonObject>
#include <QTest>

namespace {

const QString kKept = QStringLiteral("meeting notes for tuesday");
const QString kFileAudio = QStringLiteral("the recording lives in a file");

bool clickControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &name)
{
    const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
    if (control)
        desktop::click(control->center());
    return control.has_value();
}

// Whether some text of the program's windows reads `text` (labels in the
// accessibility tree).
bool showsText(LinuxAccessibility &accessibility, qint64 pid, const QString &text)
{
    return desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        return tree.text(node, QStringLiteral("AXTitle")).value_or(QString()).contains(text)
            || tree.text(node, QStringLiteral("AXValue")).value_or(QString()).contains(text);
    });
}

// Where every shown control of that name is, on screen.
QList<QRect> controlsNamed(LinuxAccessibility &accessibility, qint64 pid, const QString &name)
{
    QList<QRect> found;
    desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        if (tree.text(node, QStringLiteral("AXTitle")) == name
            && tree.text(node, QStringLiteral("AXRole")) != QStringLiteral("AXStaticText")
            && tree.flag(node, QStringLiteral("AXShowing")).value_or(true))
            if (const std::optional<QRectF> frame = tree.frame(node); frame && !frame->isEmpty())
                found.append(frame->toRect());
        return false; // every one of them
    });
    return found;
}

// Clicks the row that shows `line`, then its control `name` once that row has
// opened and shows it. A click opens or closes a row, and the page may still be
// laying its rows out when the line is read, so the line is clicked again only
// when the control has not come inside the row. At most three clicks.
bool clickRowControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &line, const QString &name)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!QTest::qWaitFor([&] { return desktop::clickShownRow(accessibility, app.pid(), line); }, 5000))
            return false;
        std::optional<QRect> control;
        const bool shown = QTest::qWaitFor(
            [&] {
                const std::optional<QRect> row = desktop::shownRowFrame(accessibility, app.pid(), line);
                for (const QRect &candidate : controlsNamed(accessibility, app.pid(), name))
                    if (row && row->contains(candidate.center()))
                        control = candidate;
                return control.has_value();
            },
            5000);
        if (shown) {
            desktop::click(control->center());
            return true;
        }
    }
    return false;
}

QJsonObject dictation(const QString &id, const QString &text, int minutesAgo)
{
    return QJsonObject{
        {"id", id},
        {"result", text},
        {"status", "completed"},
        {"word_count", int(text.split(QLatin1Char(' ')).size())},
        {"duration", 1.5},
        {"active_app", "Notes"},
        {"platform", "linux"},
        {"created_at", QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs)}};
}

} // namespace

class HistoryOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs a private desktop (scripts/with-desktop) and xdotool");
    }

    void homeAndHistoryFromTheTray()
    {
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")), qPrintable(app.log()));
        devservice::DevServiceState &state = app.service().state();
        devservice::UserData &data = state.data(app.userId());
        QJsonObject file = dictation(QStringLiteral("h-file"), kFileAudio, 5);
        file.insert(QStringLiteral("audio_url"), QStringLiteral("file:///etc/hostname"));
        data.transcriptions = {dictation(QStringLiteral("h-kept"), kKept, 1), file};

        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        QVERIFY2(desktop::openDesktopWindowFromTheTray(app), qPrintable(app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000), qPrintable(app.log()));
        // Home: the greeting's page, its recent card with the latest dictations.
        QTRY_VERIFY_WITH_TIMEOUT(!state.requestsTo("GET", "/vantorix/transcriptions/history/" + app.userId()).isEmpty(),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(showsText(accessibility, app.pid(), kKept), 10000);

        // History from Home's "All transcriptions".
        QVERIFY(clickControl(app, accessibility, QStringLiteral("All transcriptions")));
        QVERIFY2(app.waitForLog(QStringLiteral("[DesktopWindow] Page: History"), 5000), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(showsText(accessibility, app.pid(), kFileAudio), 10000);

        // A recording whose address is a file: nothing is opened or fetched.
        QVERIFY(clickRowControl(app, accessibility, QStringLiteral("lives in a file"), QStringLiteral("Play")));
        QVERIFY(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("No audio kept")));
        QVERIFY(state.requestsTo("GET", "/media/h-file").isEmpty());

        // The kept recording: the stand-in serves it, the row reads "Stop"
        // while it plays and "Play" again at its end.
        QVERIFY(clickRowControl(app, accessibility, QStringLiteral("meeting notes"), QStringLiteral("Play")));
        QTRY_VERIFY_WITH_TIMEOUT(!state.requestsTo("GET", "/media/h-kept").isEmpty(), 10000);
        QVERIFY2(app.waitForLog(QStringLiteral("[TranscriptionPlayback] The recording played to its end"), 15000),
                 qPrintable(app.log()));
        QVERIFY(desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Play")));

        // Paste into the field the user was last in, in another program.
        testsupport::FieldHelperProcess field;
        QVERIFY(field.start(QStringLiteral("pastehelper")));
        field.command("activate");
        field.command("focus line");
        QTest::qWait(500);
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Paste into the app")));
        QTRY_COMPARE_WITH_TIMEOUT(field.value("line"), kKept, 10000);

        // Delete, after the question.
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Delete")));
        QString question;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(question = desktop::visibleWindowsNamed(QStringLiteral("^Delete this dictation\\?$")).value(0)).isEmpty(),
            5000);
        // The question's own "Delete" (the row's button of the same name is behind it).
        const QRect dialog = desktop::windowGeometry(question);
        std::optional<QRect> confirm;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QRect &button : controlsNamed(accessibility, app.pid(), QStringLiteral("Delete")))
                    if (dialog.contains(button.center()))
                        confirm = button;
                return confirm.has_value();
            }(),
            5000);
        desktop::click(confirm->center());
        QTRY_COMPARE_WITH_TIMEOUT(state.data(app.userId()).transcriptions.size(), 1, 10000);
        app.stop();
    }
};

VANTORIX_TEST(HistoryOnDesktop)
#include "tst_HistoryOnDesktop.moc"
