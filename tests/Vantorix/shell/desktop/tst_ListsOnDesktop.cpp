// The lists page in the real program on a private desktop, reached from the
// sidebar: a new list named in the composer reaches the stand-in, its card
// opens it, an item typed with Return is added; an item the stand-in fails
// to add stays in the field, and the page says why.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "api/APIError.h"
#include "desktop/DesktopSettings.h"
#include "devservice/DevServiceState.h"

#include "platform/UserDefaults.h"
#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QTest>

namespace {

void typeLine(const QString &text)
{
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

bool clickControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &name)
{
    const std::optional<QRect> control = desktop::controlNamed(accessibility, app.pid(), name);
    if (control)
        desktop::click(control->center());
    return control.has_value();
}

// The text of the first node named `name` (a field's value, read in the
// accessibility tree), and whether some label of the window reads `label`.
struct Shown {
    QString value;
    bool labelShown = false;
};
Shown readWindow(LinuxAccessibility &accessibility, qint64 pid, const QString &name, const QString &label)
{
    Shown shown;
    desktop::walkProgramTree(accessibility, pid, [&](AccessibleTree &tree, const NodeRef &node) {
        if (tree.text(node, QStringLiteral("AXTitle")) == name)
            shown.value = tree.text(node, QStringLiteral("AXValue")).value_or(QString());
        if (tree.text(node, QStringLiteral("AXRole")) == QStringLiteral("AXStaticText")
            && (tree.text(node, QStringLiteral("AXTitle")) == label
                || tree.text(node, QStringLiteral("AXValue")) == label))
            shown.labelShown = true;
        return false; // the last field of that name
    });
    return shown;
}

QList<QJsonObject> stored(desktop::App &app, bool items)
{
    for (devservice::UserData *d : app.service().state().allData()) {
        const QList<QJsonObject> &found = items ? d->listItems : d->lists;
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

class ListsOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs a private desktop (scripts/with-desktop) and xdotool");
    }

    void aListAndItsItemsThroughTheWindow()
    {
        // The settings file the program reads.
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        settings::write(*written, desktopsettings::kShowLists, true);
        written->synchronize();
        desktop::App app;
        QVERIFY(app.start());
        QVERIFY(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")));
        QVERIFY(desktop::openDesktopWindowFromTheTray(app));
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000));
        LinuxAccessibility accessibility;
        // The page's switch puts it under the sidebar's "More".
        QVERIFY(clickControl(app, accessibility, QStringLiteral("More")));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Lists")));
        QVERIFY(app.waitForLog(QStringLiteral("[DesktopWindow] Page: Lists"), 5000));

        // No lists yet: the first one is named in the composer.
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Create First List")));
        QTest::qWait(300);
        typeLine(QStringLiteral("Groceries"));
        QTRY_COMPARE_WITH_TIMEOUT(stored(app, false).size(), 1, 10000);
        QCOMPARE(stored(app, false).first().value(QStringLiteral("title")).toString(), QStringLiteral("Groceries"));

        // Its card opens it; Return adds an item.
        QVERIFY(clickControl(app, accessibility, QStringLiteral("Groceries")));
        QVERIFY(clickControl(app, accessibility, QStringLiteral("New item")));
        typeLine(QStringLiteral("milk"));
        QTRY_COMPARE_WITH_TIMEOUT(stored(app, true).size(), 1, 10000);
        QCOMPARE(stored(app, true).first().value(QStringLiteral("content")).toString(), QStringLiteral("milk"));

        // An addition the service fails keeps its text and says why.
        devservice::FailureRule failing;
        failing.method = QStringLiteral("POST");
        failing.path = QStringLiteral("/vantorix/lists/*");
        failing.status = 500;
        app.service().state().addFailure(failing);
        typeLine(QStringLiteral("bread"));
        const QString why = describeError(std::make_exception_ptr(APIError::httpError(500)));
        Shown shown;
        QVERIFY(QTest::qWaitFor(
            [&] {
                shown = readWindow(accessibility, app.pid(), QStringLiteral("New item"), why);
                return shown.value == QStringLiteral("bread") && shown.labelShown;
            },
            10000));
        QCOMPARE(stored(app, true).size(), 1);
        app.stop();
    }
};

VANTORIX_TEST(ListsOnDesktop)
#include "tst_ListsOnDesktop.moc"
