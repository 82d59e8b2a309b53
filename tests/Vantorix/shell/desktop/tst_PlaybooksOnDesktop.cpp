// The playbooks page in the real program on a private desktop, reached from
// the sidebar and driven by clicks where the accessibility tree puts its
// controls: a new playbook named and given the envelope icon reaches the
// stand-in and the settings file; its details and an example go out as the
// page sends them; a confirmed deletion empties the stand-in's list and the
// icon entry. A save of one playbook answered late, after the user opened
// another, leaves the other on screen.

#include "DesktopSession.h"

#include "support/TestRunner.h"

#include "devservice/DevServiceState.h"
#include "playbooks/PlaybooksSettings.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/AccessibleTree.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A control of that name whose frame lies inside `area` (a dialog), or
// anywhere when `area` is empty; none after 10 s.
std::optional<QRect> playbooksControl(LinuxAccessibility &accessibility, qint64 pid, const QString &name,
                                      const QRect &area = {})
{
    if (area.isEmpty())
        return desktop::controlNamed(accessibility, pid, name);
    std::optional<QRectF> found;
    desktop::walkProgramTree(
        accessibility, pid,
        [&](AccessibleTree &tree, const NodeRef &node) {
            if (tree.text(node, QStringLiteral("AXTitle")) == name
                && tree.text(node, QStringLiteral("AXRole")) != QStringLiteral("AXStaticText")) {
                const std::optional<QRectF> frame = tree.frame(node);
                if (frame && !frame->isEmpty() && area.contains(frame->center().toPoint()))
                    found = frame;
            }
            return found.has_value();
        },
        10000);
    return found ? std::optional<QRect>(found->toRect()) : std::nullopt;
}

// A control of that name whose description is `description`, within 10 s.
bool rowDescribed(LinuxAccessibility &accessibility, qint64 pid, const QString &name, const QString &description)
{
    return desktop::walkProgramTree(
        accessibility, pid,
        [&](AccessibleTree &tree, const NodeRef &node) {
            return tree.text(node, QStringLiteral("AXTitle")) == name
                && tree.text(node, QStringLiteral("AXDescription")) == description;
        },
        10000);
}

bool clickPlaybooksControl(desktop::App &app, LinuxAccessibility &accessibility, const QString &name,
                           const QRect &area = {})
{
    const std::optional<QRect> control = playbooksControl(accessibility, app.pid(), name, area);
    if (control)
        desktop::click(control->center());
    return control.has_value();
}

void typeText(const QString &text)
{
    desktop::run(QStringLiteral("xdotool"),
                 {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
}

// The program started and signed in, its desktop window on the Playbooks page.
bool openPlaybooksPage(desktop::App &app, LinuxAccessibility &accessibility)
{
    if (!app.start() || !app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!")))
        return false;
    if (!desktop::openDesktopWindowFromTheTray(app))
        return false;
    if (!app.waitForLog(QStringLiteral("[DesktopWindow] Page: Home"), 5000))
        return false;
    return clickPlaybooksControl(app, accessibility, QStringLiteral("Playbooks"))
        && app.waitForLog(QStringLiteral("[DesktopWindow] Page: Playbooks"), 5000);
}

// The stand-in's playbooks of the signed-in account.
QList<QJsonObject> storedPlaybooks(desktop::App &app)
{
    for (devservice::UserData *d : app.service().state().allData())
        if (!d->playbooks.isEmpty())
            return d->playbooks;
    return {};
}

// The icons as the program wrote them to its settings file.
QVariantMap writtenIcons()
{
    UserDefaults written(platform::standardDefaultsPath());
    return written.object(playbookssettings::kPlaybookIcons.name).toMap();
}

QJsonObject lastBody(desktop::App &app, const QString &method, const QString &path)
{
    const auto sent = app.service().state().requestsTo(method, path);
    return sent.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(sent.last().body).object();
}

} // namespace

class PlaybooksOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aPlaybookMadeEditedAndDeleted()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        QVERIFY2(openPlaybooksPage(app, accessibility), qPrintable(app.log()));

        // New playbook: its name, the envelope, Return.
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("New playbook")));
        QVERIFY(playbooksControl(accessibility, app.pid(), QStringLiteral("Name the new playbook")));
        QTest::qWait(300);
        typeText(QStringLiteral("Sales follow-up"));
        const std::optional<QRect> tile = playbooksControl(accessibility, app.pid(), QStringLiteral("Choose an icon"));
        QVERIFY(tile);
        desktop::click(tile->center());
        // The picker opens under the tile: its title, then the grid; "Envelope" is
        // the first row's second cell (margin 12, cells 32 with 4 between).
        QTest::qWait(500);
        desktop::click(QPoint(tile->left() + 12 + 32 + 4 + 16, tile->bottom() + 4 + 12 + 16 + 8 + 16));
        QTest::qWait(300);
        // Return in the name field (clicked again, in case the picker kept the keyboard).
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Name the new playbook")));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(storedPlaybooks(app).size(), 1, 5000);
        const QString id = storedPlaybooks(app).first().value(QStringLiteral("id")).toString();
        QCOMPARE(storedPlaybooks(app).first().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Sales follow-up"));
        QTRY_COMPARE_WITH_TIMEOUT(writtenIcons().value(id).toString(), QStringLiteral("envelope"), 5000);
        // The row draws the envelope (its description for screen readers names the icon).
        QVERIFY(rowDescribed(accessibility, app.pid(), QStringLiteral("Sales follow-up"), QStringLiteral("Envelope")));

        // Its details: the trigger phrases.
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Sales follow-up")));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Edit details")));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Trigger phrases")));
        typeText(QStringLiteral("follow up, chase"));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Save")));
        const QString path = QStringLiteral("/vantorix/playbooks/") + id;
        QTRY_VERIFY_WITH_TIMEOUT(!app.service().state().requestsTo(QStringLiteral("PUT"), path).isEmpty(), 5000);
        const QJsonObject details = lastBody(app, QStringLiteral("PUT"), path);
        QCOMPARE(details.value(QStringLiteral("trigger_phrases")).toArray(), (QJsonArray{"follow up", "chase"}));
        QCOMPARE(details.value(QStringLiteral("name")).toString(), QStringLiteral("Sales follow-up"));
        QVERIFY(!details.contains(QStringLiteral("description")));
        // The page shows the saved playbook anew (its example list among it)
        // once the stand-in's copy is read back: the example is added to that.
        QVERIFY2(app.waitForLog(QStringLiteral("[PlaybooksPageModel] Saved playbook %1 shown").arg(id), 10000),
                 qPrintable(app.log()));

        // An example: one text as input and output.
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Add example")));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Example text")));
        typeText(QStringLiteral("Thanks for the call"));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Add")));
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.service().state().requestsTo(QStringLiteral("POST"), path + QStringLiteral("/examples")).isEmpty(),
            5000);
        const QJsonObject example = lastBody(app, QStringLiteral("POST"), path + QStringLiteral("/examples"));
        QCOMPARE(example.value(QStringLiteral("input")).toString(), QStringLiteral("Thanks for the call"));
        QCOMPARE(example.value(QStringLiteral("output")).toString(), QStringLiteral("Thanks for the call"));

        // Back to the list; delete after the question.
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Back to Playbooks")));
        // The row's buttons show under the pointer.
        const std::optional<QRect> row = playbooksControl(accessibility, app.pid(), QStringLiteral("Sales follow-up"));
        QVERIFY(row);
        desktop::run(
            QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QString::number(row->center().x()), QString::number(row->center().y())});
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Delete")));
        QStringList question;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(question = desktop::visibleWindowsNamed(QStringLiteral("Sales follow-up"))).isEmpty(); },
            5000));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Delete"),
                                      desktop::windowGeometry(question.first())));
        QTRY_VERIFY_WITH_TIMEOUT(storedPlaybooks(app).isEmpty(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!writtenIcons().contains(id), 5000);
        app.stop();
    }

    void aLateSaveLeavesTheOtherPlaybookOnScreen()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs scripts/with-desktop (Xvfb, openbox, trayer, xdotool)");
        LinuxAccessibility accessibility;
        if (!accessibility.waitForProbe(10000))
            QSKIP("no accessibility bus on this desktop");
        desktop::App app;
        // Two playbooks with an example each, in the stand-in before the program starts.
        devservice::DevServiceState &state = app.service().state();
        devservice::UserData &d = state.data(state.userForEmail(QStringLiteral("dee@example.com")).id);
        const QString stamp = devservice::DevServiceState::timestamp();
        for (const QString &name : {QStringLiteral("Alpha"), QStringLiteral("Beta")}) {
            d.playbooks << QJsonObject{
                {"id", name.toLower()}, {"name", name}, {"created_at", stamp}, {"updated_at", stamp}};
            d.examples << QJsonObject{{"id", "e-" + name.toLower()},
                                      {"playbook_id", name.toLower()},
                                      {"input", "from " + name},
                                      {"output", "from " + name},
                                      {"position", 0},
                                      {"created_at", stamp}};
        }
        QVERIFY2(openPlaybooksPage(app, accessibility), qPrintable(app.log()));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Alpha")));
        QVERIFY(playbooksControl(accessibility, app.pid(), QStringLiteral("from Alpha")));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Edit details")));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Trigger phrases")));
        typeText(QStringLiteral("late"));
        // The save's reload of Alpha waits 3 s; meanwhile the user opens Beta.
        devservice::FailureRule late;
        late.method = QStringLiteral("GET");
        late.path = QStringLiteral("/vantorix/playbooks/alpha");
        late.action = devservice::FailureAction::Delay;
        late.delayMs = 3000;
        app.service().state().addFailure(late);
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Save")));
        QTRY_VERIFY_WITH_TIMEOUT(!app.service()
                                      .state()
                                      .requestsTo(QStringLiteral("PUT"), QStringLiteral("/vantorix/playbooks/alpha"))
                                      .isEmpty(),
                                 5000);
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Back to Playbooks")));
        QVERIFY(clickPlaybooksControl(app, accessibility, QStringLiteral("Beta")));
        QVERIFY2(
            app.waitForLog(QStringLiteral("[PlaybooksPageModel] Saved playbook alpha updates the list only"), 10000),
            qPrintable(app.log()));
        QVERIFY(playbooksControl(accessibility, app.pid(), QStringLiteral("from Beta")));
        QVERIFY(!app.log().contains(QStringLiteral("[PlaybooksPageModel] Saved playbook alpha shown")));
        app.stop();
    }
};

VANTORIX_TEST(PlaybooksOnDesktop)
#include "tst_PlaybooksOnDesktop.moc"
