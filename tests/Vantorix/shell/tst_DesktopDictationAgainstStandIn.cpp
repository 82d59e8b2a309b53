#include "StandInDictation.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "insertion/DictationPasteController.h"

#include <QJsonObject>

// A whole take through the program's wiring on a virtual X server with an
// accessibility bus: the text ends in another application's field (run by the
// shell_desktop entry).
class DesktopDictationAgainstStandIn : public standin::RigTest {
    Q_OBJECT
private Q_SLOTS:
    void takeEndsInTheFocusedField()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs an X display and a session bus; the shell_desktop entry runs this");
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        rig->realDesktop = true;
        rig->beginTake(1.5);
        DictationPasteController &controller = rig->shell->insertion->controller();
        QVERIFY(QTest::qWaitFor(
            [&] {
                controller.rememberFocusedField(200);
                return controller.lastTarget() && controller.lastTarget()->pid == helper.pid();
            },
            15000));
        rig->state().scriptTranscription("hello from the stand in");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(helper.value("line"), QStringLiteral("hello from the stand in"), 15000);

        QTRY_VERIFY(rig->standInEventNames().contains("vantorix.client.paste.triggered"));
        QJsonObject paste;
        for (const QJsonObject &e : rig->state().telemetryEvents())
            if (e.value("event").toString() == QLatin1String("vantorix.client.paste.triggered"))
                paste = e;
        const QJsonObject metadata = paste.value("metadata").toObject();
        QCOMPARE(metadata.value("method").toString(), QString("ax_selected_text"));
        QCOMPARE(metadata.value("target_app").toString().toLower(), QString("fieldhelper"));
        QCOMPARE(metadata.value("target_source").toString(), QString("remembered"));
        QCOMPARE(metadata.value("focus_role").toString(), QString("text"));
        rig->realDesktop = false;
    }
};

VANTORIX_TEST(DesktopDictationAgainstStandIn)
#include "tst_DesktopDictationAgainstStandIn.moc"
