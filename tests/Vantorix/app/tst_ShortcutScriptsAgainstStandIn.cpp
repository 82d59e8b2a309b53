// The user's shortcut files as the program wires them (the voice commands
// side over the classification stand-in): "run my backup" classified as the
// shortcut "backup" runs the file of that name in the shortcut folder, with no
// shell and no arguments, and reports its exit status; a file other users can
// change is not run.

#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "app/VoiceCommandsWiring.h"
#include "devservice/tallyform/TallyformStandIn.h"
#include "voicecommands/OrvelIntentRouter.h"
#include "voicecommands/RouterCatalogues.h"
#include "voicecommands/RoutingDispatcher.h"
#include "voicecommands/ShortcutScripts.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/SecretStore.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <utility>

class ShortcutScriptsAgainstStandInTest : public standin::RigTest {
    Q_OBJECT

private Q_SLOTS:
    void runMyBackup_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QFileDevice::Permissions>("permissions");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("message");
        const QFileDevice::Permissions mine = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        const QFileDevice::Permissions everyone = mine | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QTest::newRow("the user's own file runs") << "#!/bin/sh\necho \"$#\" > ran\n"
                                                  << mine << true << "Ran shortcut backup";
        QTest::newRow("its failure is reported") << "#!/bin/sh\necho \"$#\" > ran\necho disk full\nexit 3\n"
                                                 << mine << true << "Shortcut failed: disk full";
        QTest::newRow("a file anyone can change is refused")
            << "#!/bin/sh\necho \"$#\" > ran\n"
            << everyone << false << "Shortcut not run: backup (other users can change it)";
    }
    void runMyBackup()
    {
        QFETCH(QString, script);
        QFETCH(QFileDevice::Permissions, permissions);
        QFETCH(bool, runs);
        QFETCH(QString, message);
        devservice::TallyformStandIn classifier;
        QVERIFY(classifier.start());
        wiring::useLocalRouter(rig->app().defaults(), classifier.origin().toString());
        rig->app().secrets().add(routercatalogues::kSecretService, routercatalogues::kSecretAccount,
                                 "tallyform-test-key");
        rig->beginTake();

        VoiceShortcutList shortcuts([]() -> QCoro::Task<QList<VoiceCommand>> { co_return {}; }, rig->clock());
        wiring::VoiceCommandsSide side(rig->app(), rig->app().defaults(), rig->clock(), rig->clock(), shortcuts,
                                       rig->app().api());
        // The folder is made with the side, the user's alone, under the data folder (the sandbox's).
        const QString folder = wiring::shortcutFolder();
        QCOMPARE(side.shortcutScripts().folder(), folder);
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        const QString file = QDir(folder).filePath(QStringLiteral("backup.sh"));
        const QString ran = QDir(folder).filePath(QStringLiteral("ran"));
        const auto cleanup = qScopeGuard([&] {
            QFile::remove(file);
            QFile::remove(ran);
            wiring::useLocalRouter(rig->app().defaults(), QString());
        });
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
        f.close();
        QVERIFY(f.setPermissions(permissions));
        QCOMPARE(side.router().shortcutNames(), QStringList{QStringLiteral("backup")});

        QTRY_VERIFY(side.routingAvailable());
        QList<std::pair<VoiceRouteDecision, VoiceActionOutcome>> executed;
        QObject::connect(&side.dispatcher(), &RoutingDispatcher::executed, &side.dispatcher(),
                         [&executed](const VoiceRouteDecision &d, const VoiceActionOutcome &o) {
                             executed.append({d, o});
                         });
        auto route = side.dispatcher().routeWithOrvel(QStringLiteral("run my backup"));
        QCoro::waitFor(std::move(route));
        QTRY_COMPARE(executed.size(), 1);
        const VoiceRouteDecision decision = executed[0].first;
        const VoiceActionOutcome outcome = executed[0].second;
        QCOMPARE(decision.intent, VoiceIntent::shortcut);
        QCOMPARE(decision.shortcutName, std::optional<QString>(QStringLiteral("backup")));
        QCOMPARE(outcome.message, message);
        QCOMPARE(outcome.success, message.startsWith(QLatin1String("Ran")));
        // Run without arguments, in its own folder.
        QCOMPARE(QFile::exists(ran), runs);
        if (runs) {
            QFile out(ran);
            QVERIFY(out.open(QIODevice::ReadOnly));
            QCOMPARE(out.readAll().trimmed(), QByteArray("0"));
        }
    }

    // Without a file of that name the shortcut is not found.
    void unknownShortcutIsNotFound()
    {
        ShortcutScripts scripts(rig->dir.filePath(QStringLiteral("no-such-folder")));
        QCOMPARE(scripts.names(), QStringList());
        QCOMPARE(scripts.pathOf(QStringLiteral("backup")), std::nullopt);
    }
};

VANTORIX_TEST(ShortcutScriptsAgainstStandInTest)
#include "tst_ShortcutScriptsAgainstStandIn.moc"
