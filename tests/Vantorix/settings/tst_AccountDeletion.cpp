// The account deletion's states: one request at a time, Escape and Cancel
// held while it runs, each outcome's problem line, and the clean-up and
// sign-out of both successes.

#include "settings/AccountDeletionModel.h"
#include "support/TestRunner.h"

#include "api/APIError.h"
#include "api/AccountDeleteError.h"

#include <QCoroSignal>
#include <QTest>

namespace {

// Holds each deletion request until the test answers it.
class DeletionGate : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Deleted, Kept, PaidPlan, NotAvailable, Failed };
    QStringList confirms;
    Outcome outcome = Outcome::Deleted;
    int cleanUps = 0;
    int signOuts = 0;
    QStringList order;

    AccountDeletionModel::Actions actions()
    {
        AccountDeletionModel::Actions a;
        a.deleteAccount = [this](QString confirm) { return answer(std::move(confirm)); };
        a.removeLocalRecordings = [this] {
            ++cleanUps;
            order << "clean-up";
        };
        a.signOut = [this] {
            ++signOuts;
            order << "sign-out";
        };
        return a;
    }
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();

private:
    QCoro::Task<bool> answer(QString confirm)
    {
        confirms << confirm;
        co_await qCoro(this, &DeletionGate::released);
        switch (outcome) {
        case Outcome::Deleted:
            co_return false;
        case Outcome::Kept:
            co_return true;
        case Outcome::PaidPlan:
            throw AccountDeleteError(AccountDeleteError::Case::paidPlan);
        case Outcome::NotAvailable:
            throw AccountDeleteError(AccountDeleteError::Case::notAvailable);
        case Outcome::Failed:
            break;
        }
        throw APIError::invalidResponse();
    }
};

} // namespace

class AccountDeletionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aDoubleClickSendsOneRequestAndHoldsThePage()
    {
        DeletionGate gate;
        AccountDeletionModel model("me@example.com", gate.actions());
        QVERIFY(!model.escape()); // nothing open: the page takes Escape
        model.open();
        model.startDeletion();
        model.startDeletion();
        QCOMPARE(gate.confirms, QStringList{"me@example.com"});
        QVERIFY(model.isDeleting());
        QVERIFY(model.escape()); // swallowed
        model.cancel();
        QVERIFY(model.isOpen());
        gate.release();
        QTRY_VERIFY(!model.isDeleting());
        QCOMPARE(gate.order, (QStringList{"clean-up", "sign-out"}));
    }

    void problems_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("link");
        QTest::newRow("paid plan") << int(DeletionGate::Outcome::PaidPlan)
                                   << int(AccountDeletionModel::Problem::PaidPlan) << "/vantorix/billing";
        QTest::newRow("not available") << int(DeletionGate::Outcome::NotAvailable)
                                       << int(AccountDeletionModel::Problem::NotAvailable) << "/data-deletion";
        QTest::newRow("anything else") << int(DeletionGate::Outcome::Failed)
                                       << int(AccountDeletionModel::Problem::Failed) << "";
    }
    void problems()
    {
        QFETCH(int, outcome);
        QFETCH(int, problem);
        QFETCH(QString, link);
        DeletionGate gate;
        gate.outcome = DeletionGate::Outcome(outcome);
        AccountDeletionModel model("me@example.com", gate.actions());
        model.open();
        model.startDeletion();
        gate.release();
        QTRY_VERIFY(!model.isDeleting());
        QCOMPARE(int(model.problem().value()), problem);
        QCOMPARE(AccountDeletionModel::problemLinkPath(*model.problem()), link);
        QVERIFY(model.isOpen());
        QCOMPARE(gate.cleanUps + gate.signOuts, 0);
        // A second attempt clears the line as it starts, and succeeds.
        gate.outcome = DeletionGate::Outcome::Deleted;
        model.startDeletion();
        QVERIFY(!model.problem());
        gate.release();
        QTRY_COMPARE(gate.signOuts, 1);
    }

    void keptSignInCleansUpThenSignsOutAfterTheNotice()
    {
        DeletionGate gate;
        gate.outcome = DeletionGate::Outcome::Kept;
        AccountDeletionModel model("me@example.com", gate.actions());
        model.open();
        model.startDeletion();
        gate.release();
        QTRY_VERIFY(model.showsKeptNotice());
        // The account's takes go now, as for a plain deletion: none is sent again later.
        QCOMPARE(gate.cleanUps, 1);
        QCOMPARE(gate.signOuts, 0);
        QVERIFY(model.escape()); // the notice holds the page
        model.acknowledgeKeptNotice();
        QCOMPARE(gate.signOuts, 1);
        model.acknowledgeKeptNotice();
        QCOMPARE(gate.signOuts, 1);
    }

    void escapeClosesTheConfirmationAndClearsTheProblem()
    {
        DeletionGate gate;
        gate.outcome = DeletionGate::Outcome::Failed;
        AccountDeletionModel model("me@example.com", gate.actions());
        model.open();
        model.startDeletion();
        gate.release();
        QTRY_VERIFY(model.problem());
        QVERIFY(model.escape());
        QVERIFY(!model.isOpen());
        QVERIFY(!model.problem());
        QVERIFY(!model.escape());
    }
};

VANTORIX_TEST(AccountDeletionTest)
#include "tst_AccountDeletion.moc"
