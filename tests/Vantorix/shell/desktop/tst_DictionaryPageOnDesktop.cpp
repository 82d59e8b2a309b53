// The dictionary page in the real program on a private desktop, reached from
// the sidebar: the empty page tells how to mend a failing sync; a word typed into "Add a word or phrase" with Return reaches
// the stand-in, and the page lists it under "All words" as a "Word", with the
// header counting "1 word".

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"

#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QTest>

namespace {

// Whether the window shows a label with each of the texts.
bool dictionaryShows(LinuxAccessibility &accessibility, qint64 pid, const QStringList &texts)
{
    QStringList found;
    desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        for (const QString &attribute : {QStringLiteral("AXTitle"), QStringLiteral("AXValue")})
            if (const std::optional<QString> text = tree.text(node, attribute))
                found << *text;
        return false;
    });
    for (const QString &text : texts)
        if (!found.contains(text))
            return false;
    return true;
}

QStringList storedWords(desktop::App &app)
{
    QStringList words;
    for (devservice::UserData *d : app.service().state().allData())
        for (const QJsonObject &word : d->words)
            words << word.value(QStringLiteral("word")).toString();
    return words;
}

} // namespace

class DictionaryPageOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs a private desktop (scripts/with-desktop) and xdotool");
    }

    void aWordAddedThroughTheWindow()
    {
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")));
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000));
        LinuxAccessibility accessibility;
        const std::optional<QRect> row = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Dictionary"));
        QVERIFY(row);
        desktop::click(row->center());
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Dictionary"), 5000));
        // Nothing stored yet, and nothing failed: the empty page and its hint
        // for a sync that keeps failing, the account's diagnostics as its tooltip.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return dictionaryShows(accessibility, app.pid(),
                                                {QStringLiteral("No words yet"),
                                                 QStringLiteral("If syncing keeps failing, sign out and reconnect.")});
                     },
                     10000),
                 qPrintable(app.log().right(2000)));
        QVERIFY(!app.log().contains(QStringLiteral("[DictionarySync] Failed to load dictionary")));
        // The word field fills the composer's first row, left of "Replace with…".
        const std::optional<QRect> replace = desktop::controlNamed(accessibility, app.pid(),
                                                                   QStringLiteral("Replace with…"));
        QVERIFY(replace);
        desktop::click(QPoint(replace->left() - 120, replace->center().y()));
        QTest::qWait(300);
        desktop::run(
            QStringLiteral("xdotool"),
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Kubernetes")});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(storedWords(app), QStringList{"Kubernetes"}, 10000);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return dictionaryShows(accessibility, app.pid(),
                                       {QStringLiteral("Kubernetes"), QStringLiteral("Word"),
                                        QStringLiteral("All words"), QStringLiteral("1 word")});
            },
            10000));
        app.stop();
    }
};

VANTORIX_TEST(DictionaryPageOnDesktop)
#include "tst_DictionaryPageOnDesktop.moc"
