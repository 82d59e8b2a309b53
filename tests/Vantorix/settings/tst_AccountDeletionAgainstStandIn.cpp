// The account deletion against the stand-in: each answer the service may give
// and what the section makes of it, then a real deletion through the
// program's own settings page (the user and the unsent takes gone, signed out).

#include "support/StandInDictation.h"
#include "support/TestRunner.h"

#include "api/APIService.h"
#include "app/AccountWiring.h"
#include "app/SettingsWiring.h"
#include "audio/UnsentRecordings.h"
#include "settings/AccountDeletionModel.h"
#include "settings/core/SettingsPagesSettings.h"
#include "settings/pages/views/AccountDeletionSection.h"
#include "settings/pages/views/SettingsPage.h"

#include <QPushButton>

#include <algorithm>
#include <QTest>

namespace {

enum class DeletionEnd { Problem, Kept, SignedOut };

} // namespace

class AccountDeletionAgainstStandIn : public standin::RigTest {
    Q_OBJECT
private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("problem");
        const int none = -1;
        const int problem = int(DeletionEnd::Problem);
        QTest::newRow("409 paid plan") << 409 << QByteArray(R"({"code":"paid_plan"})") << problem
                                       << int(AccountDeletionModel::Problem::PaidPlan);
        QTest::newRow("409 bare") << 409 << QByteArray() << problem << int(AccountDeletionModel::Problem::Failed);
        QTest::newRow("405") << 405 << QByteArray() << problem << int(AccountDeletionModel::Problem::NotAvailable);
        QTest::newRow("404 other") << 404 << QByteArray(R"({"error":"Not here"})") << problem
                                   << int(AccountDeletionModel::Problem::NotAvailable);
        QTest::newRow("404 account not found") << 404 << QByteArray(R"({"success":false,"error":"Account not found"})")
                                               << int(DeletionEnd::SignedOut) << none;
        QTest::newRow("200 kept") << 200 << QByteArray(R"({"success":true,"account":"kept"})") << int(DeletionEnd::Kept)
                                  << none;
        QTest::newRow("200 empty") << 200 << QByteArray() << int(DeletionEnd::SignedOut) << none;
        QTest::newRow("200 other") << 200 << QByteArray(R"({"account":"gone"})") << int(DeletionEnd::SignedOut) << none;
        QTest::newRow("500") << 500 << QByteArray() << problem << int(AccountDeletionModel::Problem::Failed);
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, end);
        QFETCH(int, problem);
        devservice::FailureRule rule;
        rule.method = "DELETE";
        rule.path = "/vantorix/account";
        rule.status = status;
        rule.body = body;
        rule.times = -1;
        rig->state().clearFailures();
        rig->state().addFailure(rule);
        int cleanUps = 0;
        int signOuts = 0;
        APIService *api = &rig->app().api();
        AccountDeletionModel model(
            "dee@example.com",
            {[api](QString confirm) { return api->deleteAccount(confirm); }, [&] { ++cleanUps; }, [&] { ++signOuts; }});
        model.open();
        model.startDeletion();
        QTRY_VERIFY_WITH_TIMEOUT(!model.isDeleting(), 10000);
        switch (DeletionEnd(end)) {
        case DeletionEnd::Problem:
            QCOMPARE(int(model.problem().value()), problem);
            QCOMPARE(cleanUps + signOuts, 0);
            break;
        case DeletionEnd::Kept:
            QVERIFY(model.showsKeptNotice());
            QCOMPARE(cleanUps, 1);
            QCOMPARE(signOuts, 0);
            model.acknowledgeKeptNotice();
            QCOMPARE(signOuts, 1);
            break;
        case DeletionEnd::SignedOut:
            QVERIFY(!model.problem());
            QCOMPARE(cleanUps, 1);
            QCOMPARE(signOuts, 1);
            break;
        }
    }

    void aStalledRequestHoldsThePage()
    {
        devservice::FailureRule rule;
        rule.method = "DELETE";
        rule.path = "/vantorix/account";
        rule.action = devservice::FailureAction::Stall;
        rig->beginTake(); // puts every failure rule back first
        rig->state().addFailure(rule);
        rig->app().defaults().setString(settingspagessettings::kSettingsPane.name, "account");
        int closes = 0;
        std::unique_ptr<QWidget> page(wiring::makeSettingsPage(*rig->shell->account, {}, [&] { ++closes; }, {}, {}));
        auto *deletion = page->findChild<AccountDeletionSection *>();
        QVERIFY(deletion);
        deletion->deleteButton()->click();
        deletion->confirmButton()->click();
        QCOMPARE(deletion->confirmButton()->text(), QStringLiteral("Deleting…"));
        QTest::keyClick(page.get(), Qt::Key_Escape);
        QCOMPARE(closes, 0);
        QVERIFY(deletion->model().isOpen());
        QVERIFY(deletion->model().isDeleting());
        // The request reached the service, which holds it.
        QTRY_VERIFY(std::any_of(rig->state().requests().cbegin(), rig->state().requests().cend(),
                                [](const devservice::RecordedRequest &r) {
                                    return r.method == "DELETE" && r.path == "/vantorix/account" && r.status == 0;
                                }));
        QVERIFY(deletion->model().isDeleting());
    }

    // Last: the stand-in's user is deleted for real.
    void deletingForRealSignsOutAndDropsTheUnsentTakes()
    {
        rig->keepResender = true; // the kept take waits where the test sees it
        rig->beginTake();
        const QString userId = rig->state().userForEmail("dee@example.com").id;
        const QString take = standin::writeTake(rig->dir.filePath("kept.wav"), 3.5);
        QVERIFY(rig->app().unsent().keep(take, "network", 3.5));
        QCOMPARE(rig->app().unsent().pendingTakes().size(), 1);
        rig->app().defaults().setString(settingspagessettings::kSettingsPane.name, "account");
        std::unique_ptr<QWidget> page(wiring::makeSettingsPage(*rig->shell->account, {}, {}, {}, {}));
        auto *deletion = page->findChild<AccountDeletionSection *>();
        QVERIFY(deletion);
        deletion->deleteButton()->click();
        deletion->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!rig->state().userById(userId), 10000);
        QTRY_VERIFY(rig->app().unsent().pendingTakes().isEmpty());
        QTRY_VERIFY(!rig->app().defaults().boolValue("is_connected_to_webapp"));
    }
};

VANTORIX_TEST(AccountDeletionAgainstStandIn)
#include "tst_AccountDeletionAgainstStandIn.moc"
