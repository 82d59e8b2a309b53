// The chat models a chat view offers: what the service's list decodes to, the
// on-device entry, the selection of the page and of the employee chat after a
// fetch and after a failure, the picker's fetch rules and the address asked.

#include "chatviews/ChatModelList.h"
#include "chatviews/ChatModelPicker.h"

#include "support/TestRunner.h"

#include <QCoroTask>
#include <QTest>

using namespace chatmodels;

namespace {

QString describe(const ModelChoice &c)
{
    QStringList codes;
    for (const auto &m : c.models)
        codes << m.first + "=" + m.second;
    return codes.join(',') + " | " + c.selected;
}

// A picker over a scripted service: each fetch answers the next body (none: a
// transport failure).
struct ModelPickerRig {
    QList<std::optional<QByteArray>> answers;
    int fetches = 0;
    ChatModelPicker picker;
    explicit ModelPickerRig(ChatModelPicker::Kind kind)
        : picker(kind, [this]() -> QCoro::Task<ChatModelPicker::FetchResult> {
              ++fetches;
              ChatModelPicker::FetchResult r;
              if (!answers.isEmpty())
                  r.body = answers.takeFirst();
              r.error = QStringLiteral("offline");
              co_return r;
          })
    {}
};

const QByteArray kTwoModels = R"({"chat":[{"code":"a","name":"A"},{"code":"b","name":"B","default":true}]})";

} // namespace

class ChatModelListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodingTheServiceList_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // "" for a failure
        QTest::newRow("empty chat") << QByteArray(R"({"chat":[]})") << "[]";
        QTest::newRow("flags") << QByteArray(
            R"({"chat":[{"code":"a","name":"A","default":false},{"code":"b","name":"B","default":null},{"code":"c","name":"C","default":true}],"x":1})")
                               << "[a:0,b:0,c:1]";
        QTest::newRow("missing name") << QByteArray(R"({"chat":[{"code":"a","name":"A"},{"code":"b"}]})") << "";
        QTest::newRow("missing chat") << QByteArray(R"({"models":[]})") << "";
        QTest::newRow("not JSON") << QByteArray("<html>oops</html>") << "";
        QTest::newRow("duplicate codes") << QByteArray(R"({"chat":[{"code":"a","name":"A"},{"code":"a","name":"A2"}]})")
                                         << "[a:0,a:0]";
    }
    void decodingTheServiceList()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        const auto entries = decodeModels(body);
        if (expected.isEmpty()) {
            QVERIFY(!entries);
            return;
        }
        QVERIFY(entries);
        QStringList got;
        for (const ModelEntry &e : *entries)
            got << e.code + ":" + QString::number(int(e.isDefault));
        QCOMPARE("[" + got.join(',') + "]", expected);
    }

    void theOnDeviceEntryIsListedOnceAndLast()
    {
        const ModelList list = withOnDeviceModel(
            {{"local-gemma-4-e2b", "Mine"}, {"a", "A"}, {"local-gemma-4-e2b", "X"}});
        QCOMPARE(list, (ModelList{{"a", "A"}, {"local-gemma-4-e2b", "Gemma 4 E2B (local)"}}));
        QCOMPARE(withOnDeviceModel({}), (ModelList{{"local-gemma-4-e2b", "Gemma 4 E2B (local)"}}));
    }

    void selectionAfterAFetch_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("employeeModel");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("employee");
        QTest::newRow("empty list") << QByteArray(R"({"chat":[]})") << "gpt-x"
                                    << "local-gemma-4-e2b=Gemma 4 E2B (local) | "
                                    << "local-gemma-4-e2b=Gemma 4 E2B (local) | local-gemma-4-e2b";
        QTest::newRow("several defaults, employee's model listed") << QByteArray(
            R"({"chat":[{"code":"a","name":"A"},{"code":"b","name":"B","default":true},{"code":"c","name":"C","default":true}]})")
                                                                   << "c"
                                                                   << "a=A,b=B,c=C,local-gemma-4-e2b=Gemma 4 E2B "
                                                                      "(local) | b"
                                                                   << "a=A,b=B,c=C,local-gemma-4-e2b=Gemma 4 E2B "
                                                                      "(local) | c";
        QTest::newRow("no default, employee's model not listed")
            << QByteArray(R"({"chat":[{"code":"a","name":"A"},{"code":"local-gemma-4-e2b","name":"Other"}]})") << "zz"
            << "a=A,local-gemma-4-e2b=Gemma 4 E2B (local) | a"
            << "a=A,local-gemma-4-e2b=Gemma 4 E2B (local) | a";
    }
    void selectionAfterAFetch()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, employeeModel);
        QFETCH(QString, page);
        QFETCH(QString, employee);
        const auto entries = decodeModels(body);
        QVERIFY(entries);
        QCOMPARE(describe(pageAfterSuccess(*entries)), page);
        QCOMPARE(describe(employeeAfterSuccess(employeeModel, *entries)), employee);
    }

    void failureRules()
    {
        const QString fallback = "gpt-5.6-luna=Luna,local-gemma-4-e2b=Gemma 4 E2B (local)";
        QCOMPARE(describe(pageAfterFailure({})), fallback + " | gpt-5.6-luna");
        QCOMPARE(describe(employeeAfterFailure({{}, "mine"})), fallback + " | mine");
        const ModelChoice earlier{{{"a", "A"}}, "a"};
        QCOMPARE(pageAfterFailure(earlier), earlier);
        QCOMPARE(employeeAfterFailure(earlier), earlier);
    }

    void plainHttpOnlyToThisComputer_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("hosted") << "https://api.example.org"
                                << "https://api.example.org/vantorix/models";
        QTest::newRow("localhost") << "http://localhost:1001"
                                   << "http://localhost:1001/vantorix/models";
        QTest::newRow("loopback v4") << "http://127.0.0.1:8"
                                     << "http://127.0.0.1:8/vantorix/models";
        QTest::newRow("loopback v6") << "http://[::1]:8"
                                     << "http://[::1]:8/vantorix/models";
        QTest::newRow("http elsewhere") << "http://10.0.0.5:1001"
                                        << "";
        QTest::newRow("not an address") << "::nonsense"
                                        << "";
        QTest::newRow("file") << "file:///etc"
                              << "";
    }
    void plainHttpOnlyToThisComputer()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        const std::optional<QUrl> got = modelsURL(base);
        QCOMPARE(got ? got->toString() : QString(), url);
    }

    // The page fetches at every showing and takes the service's default; a
    // later failure leaves the earlier list.
    void pageFetchesAtEveryShowing()
    {
        ModelPickerRig rig(ChatModelPicker::Kind::Page);
        rig.answers = {std::nullopt, kTwoModels, std::nullopt};
        rig.picker.viewShown();
        QTRY_COMPARE(rig.fetches, 1);
        QTRY_COMPARE(rig.picker.selected(), QStringLiteral("gpt-5.6-luna"));
        rig.picker.viewShown();
        QTRY_COMPARE(rig.picker.selected(), QStringLiteral("b"));
        rig.picker.viewShown();
        QTRY_COMPARE(rig.fetches, 3);
        QCOMPARE(describe(rig.picker.choice()), "a=A,b=B,local-gemma-4-e2b=Gemma 4 E2B (local) | b");
    }

    // The employee chat fetches only when shown with nothing selected, and
    // an employee change takes that employee's model without a fetch.
    void employeeChatFetchesOnce()
    {
        ModelPickerRig rig(ChatModelPicker::Kind::Employee);
        rig.answers = {std::nullopt};
        rig.picker.viewShown("mine");
        QTRY_COMPARE(rig.fetches, 1);
        QCOMPARE(describe(rig.picker.choice()), "local-gemma-4-e2b=Gemma 4 E2B (local) | mine");
        rig.picker.employeeChanged("theirs");
        rig.picker.viewShown("theirs");
        QTest::qWait(10);
        QCOMPARE(rig.fetches, 1);
        QCOMPARE(rig.picker.selected(), QStringLiteral("theirs"));
    }

    void theOnDeviceEntryIsLeftOutWhereItCannotRun()
    {
        ModelPickerRig rig(ChatModelPicker::Kind::Page);
        rig.answers = {kTwoModels};
        rig.picker.viewShown();
        QTRY_COMPARE(rig.picker.selected(), QStringLiteral("b"));
        rig.picker.setOnDeviceOffered(false);
        QCOMPARE(rig.picker.shownModels(), (ModelList{{"a", "A"}, {"b", "B"}}));
    }
};

VANTORIX_TEST(ChatModelListTest)
#include "tst_ChatModelList.moc"
