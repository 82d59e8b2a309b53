// The dictionary as the desktop window loads and caches it: the cache's
// members, the failure messages, what a failed load keeps, the recovery of
// the user's record, and answers that land after the sign-out.

#include "desktop/DictionarySync.h"
#include "support/TestRunner.h"

#include "api/APIError.h"
#include "foundation/FoundationSettings.h"

#include "platform/UserDefaults.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

struct DictionaryRig {
    UserDefaults defaults;
    QList<DictionaryEntryResponse> words;
    std::optional<APIError> failure; // the next fetch fails with it
    int delayMs = 0;
    std::optional<QString> token = QStringLiteral("tok");
    UserProfile profile;
    int profileRequests = 0;
    QStringList toasts;
    QStringList hidden;
    QString email;
    DictionarySync sync{defaults, service()};

    DictionarySync::Service service()
    {
        DictionarySync::Service s;
        s.fetchWords = [this]() -> QCoro::Task<QList<DictionaryEntryResponse>> {
            const int delay = delayMs;
            const auto fail = failure;
            const auto result = words;
            if (delay > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
            if (fail)
                throw *fail;
            co_return result;
        };
        s.remove = [](QString) -> QCoro::Task<void> { co_return; };
        s.fetchProfile = [this]() -> QCoro::Task<UserProfile> {
            ++profileRequests;
            co_return profile;
        };
        s.accessToken = [this] { return token; };
        s.toast = [this](const QString &m, ToastType, double) { toasts << m; };
        s.setUserEmail = [this](const QString &e) { email = e; };
        s.hideSuggestions = [this](const QStringList &texts) { hidden << texts; };
        return s;
    }
    QJsonArray cache() const
    {
        return QJsonDocument::fromJson(defaults.string(foundationsettings::kUserDictionary.name).value_or("").toUtf8())
            .array();
    }
};

DictionaryEntryResponse word(const QString &id, const QString &w, std::optional<QString> definition = std::nullopt,
                             std::optional<QString> shortcut = std::nullopt)
{
    DictionaryEntryResponse r;
    r.id = id;
    r.word = w;
    r.definition = definition;
    r.shortcut = shortcut;
    return r;
}

} // namespace

class DictionarySyncTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cacheHoldsExactMembers()
    {
        DictionaryRig rig;
        rig.defaults.setString(foundationsettings::kConnectedUserId.name, "u1");
        rig.words = {word("1", "Qt"), word("2", "qt", QStringLiteral("QT")),
                     word("3", "brb", QStringLiteral("brb"), QStringLiteral("")),
                     word("4", "addr", QStringLiteral("address"), QStringLiteral("1 Main St"))};
        QCoro::waitFor(rig.sync.load());
        QCOMPARE(rig.sync.entries().first().definition, QStringLiteral("Qt")); // none given: the word
        const QJsonArray cache = rig.cache();
        QCOMPARE(cache.size(), 4);
        QCOMPARE(cache[0].toObject(), (QJsonObject{{"id", "1"}, {"word", "Qt"}}));
        QCOMPARE(cache[1].toObject(), (QJsonObject{{"id", "2"}, {"word", "qt"}, {"definition", "QT"}}));
        QCOMPARE(cache[2].toObject(), (QJsonObject{{"id", "3"}, {"word", "brb"}}));
        QCOMPARE(cache[3].toObject(),
                 (QJsonObject{{"id", "4"}, {"word", "addr"}, {"definition", "address"}, {"shortcut", "1 Main St"}}));
        QCOMPARE(rig.profileRequests, 0); // a user identifier is stored
        QVERIFY(!rig.sync.isLoading());
    }

    void failureMessages_data()
    {
        QTest::addColumn<int>("error"); // an HTTP status, or -1 network, -2 decoding, -3 authentication
        QTest::addColumn<bool>("email");
        QTest::addColumn<bool>("token");
        QTest::addColumn<QString>("message");
        const QString expired = QStringLiteral("Session expired. Please reconnect your account");
        const QString failed = QStringLiteral("Failed to load dictionary. Try again from the Dictionary tab.");
        QTest::newRow("403") << 403 << true << true << "Access denied. Please check your permissions";
        QTest::newRow("401, token") << 401 << true << true << expired;
        QTest::newRow("401, e-mail, no token")
            << 401 << true << false << "Security update: Please Sign Out and Reconnect to sync dictionary.";
        QTest::newRow("401, neither") << 401 << false << false << expired;
        QTest::newRow("authentication, token") << -3 << true << true << expired;
        QTest::newRow("500") << 500 << true << true << failed;
        QTest::newRow("network") << -1 << true << true << failed;
        QTest::newRow("decoding") << -2 << true << true << failed;
    }
    void failureMessages()
    {
        QFETCH(int, error);
        QFETCH(bool, email);
        QFETCH(bool, token);
        QFETCH(QString, message);
        DictionaryRig rig;
        rig.defaults.setString(foundationsettings::kConnectedUserId.name, "u1");
        if (email)
            rig.defaults.setString(foundationsettings::kConnectedUserEmail.name, "ann@x");
        if (!token)
            rig.token.reset();
        rig.words = {word("1", "kept")};
        QCoro::waitFor(rig.sync.load());
        rig.failure = error == -1 ? APIError::networkError("down")
            : error == -2         ? APIError::decodingError()
            : error == -3         ? APIError::authenticationRequired()
                                  : APIError::httpError(error);
        QCoro::waitFor(rig.sync.load());
        QCOMPARE(rig.toasts, QStringList{message});
        // A failed load keeps the entries and the cache.
        QCOMPARE(rig.sync.entries().size(), 1);
        QCOMPARE(rig.cache().size(), 1);
        QVERIFY(!rig.sync.isLoading());
    }

    void recoveryKeepsTheDeviceWithoutAnIdentifier_data()
    {
        QTest::addColumn<bool>("hasDevice");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("stored");
        QTest::newRow("given") << true << "dev-2"
                               << "dev-2";
        QTest::newRow("empty") << true << ""
                               << "dev-1";
        QTest::newRow("absent") << false << ""
                                << "dev-1";
    }
    void recoveryKeepsTheDeviceWithoutAnIdentifier()
    {
        QFETCH(bool, hasDevice);
        QFETCH(QString, device);
        QFETCH(QString, stored);
        DictionaryRig rig;
        rig.defaults.setString(foundationsettings::kDeviceId.name, "dev-1");
        rig.profile.id = QStringLiteral("u9");
        rig.profile.email = QStringLiteral("ann@x");
        if (hasDevice)
            rig.profile.device_id = device;
        QCoro::waitFor(rig.sync.load());
        QCOMPARE(rig.profileRequests, 1);
        QCOMPARE(rig.defaults.string(foundationsettings::kConnectedUserId.name), std::optional<QString>("u9"));
        QCOMPARE(rig.defaults.string(foundationsettings::kDeviceId.name), std::optional<QString>(stored));
        QCOMPARE(rig.email, QStringLiteral("ann@x"));
    }

    void noTokenAsksNoProfile()
    {
        DictionaryRig rig;
        rig.token.reset();
        QCoro::waitFor(rig.sync.load());
        QCOMPARE(rig.profileRequests, 0);
    }

    void answerAfterSignOutChangesNothing()
    {
        DictionaryRig rig;
        rig.defaults.setString(foundationsettings::kConnectedUserId.name, "u1");
        rig.words = {word("1", "late")};
        rig.delayMs = 20;
        auto running = rig.sync.load();
        rig.sync.clear(true);
        QCoro::waitFor(std::move(running));
        QVERIFY(rig.sync.entries().isEmpty());
        QVERIFY(!rig.defaults.contains(foundationsettings::kUserDictionary.name));
        QVERIFY(rig.toasts.isEmpty());
    }

    void removalHidesItsTexts()
    {
        DictionaryRig rig;
        rig.defaults.setString(foundationsettings::kConnectedUserId.name, "u1");
        QCoro::waitFor(rig.sync.remove(DictionaryWord{"1", "brb", "brb", QStringLiteral("be right back")}));
        QCOMPARE(rig.hidden, (QStringList{"brb", "be right back"}));
        QCOMPARE(rig.toasts, QStringList{"Dictionary entry removed"});
    }
};

VANTORIX_TEST(DictionarySyncTest)
#include "tst_DictionarySync.moc"
