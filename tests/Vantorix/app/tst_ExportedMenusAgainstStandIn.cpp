// A spoken menu command in an application whose menus are exported over the
// session bus, through the program's own voice commands wiring: with the
// GTK application (exported_menus_helper.py) in front, "New note." is
// classified by the stand-in among the commands read from its exported menu
// model, and the command runs in that application. Runs on a private desktop
// (scripts/with-desktop, the CTest entry app_exported_menus).

#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "app/VoiceCommandsWiring.h"
#include "devservice/tallyform/TallyformStandIn.h"
#include "voicecommands/AppMenuActions.h"
#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/RouterCatalogues.h"
#include "voicecommands/RoutingDispatcher.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/FrontmostApplication.h"
#include "platform/SecretStore.h"
#include "platform/desktop/linux/LinuxFrontmostApplication.h"

#include <QCoroTask>
#include <QScopeGuard>

#include <utility>

namespace {
const testsupport::DesktopNeeds kExportedMenusNeeds{
    .tools = {"/usr/bin/python3"}, .display = true, .sessionBus = true, .runBy = "the CTest entry app_exported_menus"};
} // namespace

class ExportedMenusAgainstStandInTest : public standin::RigTest {
    Q_OBJECT

private Q_SLOTS:
    void spokenCommandRunsInTheApplication()
    {
        VANTORIX_SKIP_UNLESS(kExportedMenusNeeds);
        devservice::TallyformStandIn classifier;
        QVERIFY(classifier.start());
        wiring::useLocalRouter(rig->app().defaults(), classifier.origin().toString());
        rig->app().secrets().add(routercatalogues::kSecretService, routercatalogues::kSecretAccount,
                                 "tallyform-test-key");
        rig->beginTake();
        // The real desktop's frontmost application, in place of the rig's.
        LinuxFrontmostApplication desktop;
        AppServices &app = rig->app();
        const AppServices::DesktopLayers before = app.desktopLayers();
        AppServices::DesktopLayers layers = before;
        layers.applications = &desktop;
        app.useDesktop(app.desktop(), layers);
        const auto restore = qScopeGuard([&app, before] {
            app.useDesktop(app.desktop(), before);
            wiring::useLocalRouter(app.defaults(), QString());
        });

        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.startProgram(
            QStringLiteral("/usr/bin/python3"),
            {QString::fromLocal8Bit(qgetenv("VANTORIX_EXPORTED_MENUS_HELPER")), QStringLiteral("gtk")}));
        QTRY_VERIFY_WITH_TIMEOUT(desktop.frontmost() && desktop.frontmost()->pid == helper.pid(),
                                 testsupport::kSettleMs);

        VoiceShortcutList shortcuts([]() -> QCoro::Task<QList<VoiceCommand>> { co_return {}; }, rig->clock());
        wiring::VoiceCommandsSide side(rig->app(), rig->app().defaults(), rig->clock(), rig->clock(), shortcuts,
                                       rig->app().api());
        QTRY_VERIFY(side.routingAvailable());
        QList<std::pair<VoiceRouteDecision, VoiceActionOutcome>> executed;
        QObject::connect(&side.dispatcher(), &RoutingDispatcher::executed, &side.dispatcher(),
                         [&executed](const VoiceRouteDecision &d, const VoiceActionOutcome &o) {
                             executed.append({d, o});
                         });
        auto route = side.dispatcher().routeWithOrvel(QStringLiteral("New note."));
        QCoro::waitFor(std::move(route));
        QTRY_COMPARE(executed.size(), 1);
        const VoiceActionOutcome outcome = executed[0].second;
        QCOMPARE(outcome.message, QString::fromUtf8("File \u203A New Note"));
        QVERIFY(outcome.success);
        QTRY_COMPARE_WITH_TIMEOUT(helper.command("triggered"), QByteArray("new-note"), testsupport::kSettleMs);
        // The commands offered were the exported model's.
        const QJsonObject request = classifier.posts().last().json();
        const QStringList offered =
            request.value("questions").toObject().value("menu_item").toObject().value("criteria").toObject().keys();
        QVERIFY2(offered.contains(QString::fromUtf8("File \u203A Recent \u203A More \u203A Archive.txt")),
                 qPrintable(offered.join('\n')));
    }
};

VANTORIX_TEST(ExportedMenusAgainstStandInTest)
#include "tst_ExportedMenusAgainstStandIn.moc"
