#include "support/StandInDictation.h"

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/RememberedField.h"
#include "support/TestRunner.h"

#include "insertion/DictationPasteController.h"

#include <QJsonObject>

// A whole take through the program's wiring on a virtual X server with an
// accessibility bus: the text ends in another application's field (run by the
// shell_desktop entry).
namespace {
const testsupport::DesktopNeeds kDictationNeeds{
    .display = true, .sessionBus = true, .runBy = "the shell_desktop entry"};
} // namespace

class DesktopDictationAgainstStandIn : public standin::RigTest {
    Q_OBJECT
private Q_SLOTS:
    void takeEndsInTheFocusedField()
    {
        VANTORIX_SKIP_UNLESS(kDictationNeeds);
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        rig->realDesktop = true;
        rig->beginTake(1.5);
        DictationPasteController &controller = rig->shell->insertion->controller();
        QVERIFY(testsupport::rememberFieldOf(controller, helper.pid()));
        rig->state().scriptTranscription("hello from the stand in");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(helper.value("line"), QStringLiteral("hello from the stand in"), 15000);

        QTRY_VERIFY(rig->standInEventNames().contains("vantorix.client.paste.triggered"));
        const QJsonObject paste = rig->lastStandInEvent("vantorix.client.paste.triggered");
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
