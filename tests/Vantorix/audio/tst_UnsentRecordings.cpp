#include "audio/UnsentRecordings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "support/TestRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// The store with file-system creation dates chosen by the test (none = the
// file system keeps none).
class TestStore : public UnsentRecordings {
public:
    using UnsentRecordings::UnsentRecordings;
    std::function<std::optional<QDateTime>(const QString &)> birth;

protected:
    std::optional<QDateTime> fileSystemCreationDate(const QString &path) const override
    {
        return birth ? birth(path) : UnsentRecordings::fileSystemCreationDate(path);
    }
};

struct SentTake {
    QString path;
    UnsentRecordings::Info info;
    UnsentRecordings::Completion completion;
};

} // namespace

class UnsentRecordingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Fresh settings for each test; the store reads them at each use.
    std::shared_ptr<UserDefaults> m_defaults;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<TestStore> m_store;
    QList<SentTake> m_sent;
    QMap<QString, QDateTime> m_births; // file name -> creation date

    QString takesDir() const { return m_dir->filePath("Takes"); }
    QString unsentDir() const { return m_dir->filePath("Unsent"); }

    // A take file in the takes folder, created "now" on the test clock.
    QString makeTake(const QString &name)
    {
        const QString path = takesDir() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(2000, 'x'));
        m_births.insert(name, m_clock->now());
        return path;
    }
    QString kept(const QString &name) const { return unsentDir() + "/" + name; }
    QJsonObject record(const QString &name) const
    {
        QFile f(unsentDir() + "/" + QFileInfo(name).completeBaseName() + ".json");
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }
    void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void installSender()
    {
        m_store->sender = [this](const QString &path, const UnsentRecordings::Info &info,
                                 UnsentRecordings::Completion done) {
            m_sent.append({path, info, std::move(done)});
        };
    }
    // Completes the last send with `outcome` and lets the store apply it.
    void answer(const UnsentRecordings::Outcome &outcome)
    {
        QVERIFY(!m_sent.isEmpty());
        m_sent.last().completion(outcome);
        settle();
    }

private Q_SLOTS:
    void init()
    {
        m_defaults = std::make_shared<UserDefaults>();
        m_defaults->setString("connected_user_email", "Ada@example.com");
        m_dir = std::make_unique<QTemporaryDir>();
        QDir().mkpath(takesDir());
        m_clock = std::make_unique<ManualClock>();
        m_store = std::make_unique<TestStore>(
            unsentDir(), [this]() -> UserDefaults & { return *m_defaults; }, *m_clock, *m_clock);
        m_births.clear();
        m_store->birth = [this](const QString &path) -> std::optional<QDateTime> {
            const QString name = QFileInfo(path).fileName();
            if (m_births.contains(name))
                return m_births.value(name);
            return std::nullopt;
        };
        m_sent.clear();
    }
    void cleanup()
    {
        m_store.reset();
        m_clock.reset();
    }

    void keep_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("kept");
        QTest::newRow("2.9 s") << 2.9 << false;
        QTest::newRow("3.0 s") << 3.0 << true;
        QTest::newRow("not a number") << std::nan("") << false;
    }
    void keep()
    {
        QFETCH(double, seconds);
        QFETCH(bool, kept);
        const QString take = makeTake("recording_1767261600.5.wav");
        QCOMPARE(m_store->keep(take, "offline", seconds), kept);
        QCOMPARE(QFileInfo::exists(take), !kept);
        QCOMPARE(QFileInfo::exists(kept ? this->kept("recording_1767261600.5.wav") : QString("/nonexistent")), kept);
        QCOMPARE(m_store->hasScheduledResend(), kept);
        if (kept) {
            const QJsonObject r = record("recording_1767261600.5.wav");
            QCOMPARE(r.value("reason").toString(), QStringLiteral("offline"));
            QCOMPARE(r.value("recordedSeconds").toDouble(), 3.0);
            QCOMPARE(r.value("attempts").toInt(), 0);
            QCOMPARE(r.value("owner").toString(), QStringLiteral("Ada@example.com"));
            QCOMPARE(UnsentRecordings::dateFromReferenceSeconds(r.value("keptAt").toDouble()), m_clock->now());
            QVERIFY(!r.contains("translate"));
        }
    }

    void keepRefusesMissingAndDuplicateFiles()
    {
        QVERIFY(!m_store->keep(takesDir() + "/nothing.wav", "offline", 10));
        const QString a = makeTake("recording_1.wav");
        QVERIFY(m_store->keep(a, "offline", 10));
        const QString again = makeTake("recording_1.wav");
        QVERIFY(!m_store->keep(again, "offline", 10));
        QVERIFY(QFileInfo::exists(again)); // stays where it was
    }

    void resendScheduleAndBackoff()
    {
        installSender();
        QVERIFY(m_store->keep(makeTake("recording_1.wav"), "timeout", 12));
        m_clock->advance(4999);
        QCOMPARE(m_sent.size(), 0);
        m_clock->advance(1);
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent[0].info.reason, QStringLiteral("timeout"));

        const QList<qint64> expected = {5, 15, 30, 60, 120, 300, 600, 600};
        for (int i = 0; i < expected.size(); ++i) {
            answer(UnsentRecordings::Outcome::retryLater());
            QCOMPARE(record("recording_1.wav").value("attempts").toInt(), i + 1);
            m_clock->advance(expected[i] * 1000 - 1);
            QCOMPARE(m_sent.size(), i + 1);
            m_clock->advance(1);
            QCOMPARE(m_sent.size(), i + 2);
        }
        // a new take replaces the long wait by 5 seconds; the older take goes first
        answer(UnsentRecordings::Outcome::retryLater());
        m_clock->advance(1000);
        QVERIFY(m_store->keep(makeTake("recording_2.wav"), "dns", 4));
        m_clock->advance(5000);
        QCOMPARE(QFileInfo(m_sent.last().path).fileName(), QStringLiteral("recording_1.wav"));
    }

    void deliveryRemovesTheTakeAndGoesOn()
    {
        installSender();
        QList<QPair<QString, QString>> delivered;
        QObject::connect(m_store.get(), &UnsentRecordings::takeDelivered, m_store.get(),
                         [&](const QString &text, const UnsentRecordings::Info &info) {
                             delivered.append({text, info.reason});
                         });
        QVERIFY(m_store->keep(makeTake("recording_1.wav"), "offline", 5));
        m_clock->advance(1000);
        QVERIFY(m_store->keep(makeTake("recording_2.wav"), "quit", 5));
        m_clock->advance(5000);
        QCOMPARE(m_sent.size(), 1);
        answer(UnsentRecordings::Outcome::delivered("hello there"));
        QCOMPARE(delivered, (QList<QPair<QString, QString>>{{"hello there", "offline"}}));
        QVERIFY(!QFileInfo::exists(kept("recording_1.wav")));
        QVERIFY(!QFileInfo::exists(unsentDir() + "/recording_1.json"));
        m_clock->advance(1000);
        QCOMPARE(m_sent.size(), 2);
        answer(UnsentRecordings::Outcome::delivered("")); // empty text is delivered too
        QCOMPARE(delivered.size(), 2);
        QVERIFY(m_store->pendingTakes().isEmpty());
        QVERIFY(!m_store->hasScheduledResend());
        QCOMPARE(m_clock->pendingTimers(), 0);
    }

    void refusedTakeDoesNotHoldUpTheOthers()
    {
        installSender();
        QVERIFY(m_store->keep(makeTake("recording_1.wav"), "offline", 5));
        m_clock->advance(1000);
        QVERIFY(m_store->keep(makeTake("recording_2.wav"), "offline", 5));
        m_clock->advance(5000);
        QCOMPARE(QFileInfo(m_sent.last().path).fileName(), QStringLiteral("recording_1.wav"));
        answer(UnsentRecordings::Outcome::refused());
        QVERIFY(QFileInfo::exists(kept("recording_1.wav"))); // unchanged
        QCOMPARE(record("recording_1.wav").value("attempts").toInt(), 0);
        m_clock->advance(1000);
        QCOMPARE(m_sent.size(), 2);
        QCOMPARE(QFileInfo(m_sent.last().path).fileName(), QStringLiteral("recording_2.wav"));
        answer(UnsentRecordings::Outcome::delivered("second"));
        // only the refused take is left: nothing more is tried on its own
        m_clock->advance(700000);
        QCOMPARE(m_sent.size(), 2);
        QCOMPARE(m_store->pendingTakes().size(), 1);
        // a manual retry tries it again at once
        m_store->retryNow();
        settle();
        m_clock->advance(0);
        QCOMPARE(m_sent.size(), 3);
        QCOMPARE(QFileInfo(m_sent.last().path).fileName(), QStringLiteral("recording_1.wav"));
        QCOMPARE(m_store->attempt(), 0);
    }

    void translationTravelsWithTheTake()
    {
        installSender();
        const UnsentRecordings::Translation t{"auto", "de"};
        QVERIFY(m_store->keep(makeTake("recording_1.wav"), "server_503", 8, t));
        QCOMPARE(record("recording_1.wav").value("translate").toObject(),
                 (QJsonObject{{"from", "auto"}, {"to", "de"}}));
        m_clock->advance(5000);
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(m_sent[0].info.translation, std::optional(t));
        answer(UnsentRecordings::Outcome::retryLater()); // rewriting the record keeps it
        QCOMPARE(m_store->readInfo(kept("recording_1.wav")).translation, std::optional(t));
    }

    void pendingTakesOfTheSignedInUser()
    {
        QVERIFY(m_store->keep(makeTake("recording_1.wav"), "offline", 5));
        m_defaults->setString("connected_user_email", "bob@example.com");
        m_clock->advance(1000);
        QVERIFY(m_store->keep(makeTake("recording_2.wav"), "offline", 5));
        m_defaults->remove("connected_user_email");
        m_clock->advance(1000);
        QVERIFY(m_store->keep(makeTake("recording_3.wav"), "offline", 5)); // no owner
        // a take without a record belongs to everyone
        m_clock->advance(1000);
        QFile::copy(kept("recording_3.wav"), kept("recording_4.wav"));
        m_births.insert("recording_4.wav", m_clock->now());

        m_defaults->setString("connected_user_email", "ADA@example.COM");
        QStringList names;
        for (const QString &p : m_store->pendingTakes())
            names << QFileInfo(p).fileName();
        QCOMPARE(names, (QStringList{"recording_1.wav", "recording_3.wav", "recording_4.wav"}));
        const auto info = m_store->readInfo(kept("recording_4.wav"));
        QCOMPARE(info.reason, QStringLiteral("unknown"));
        QCOMPARE(info.attempts, 0);

        m_store->removeAll();
        QVERIFY(!QFileInfo::exists(kept("recording_1.wav")));
        QVERIFY(QFileInfo::exists(kept("recording_2.wav"))); // another account's
    }

    void unreadableRecordIsSetAsideNotSent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("torn") << QByteArray(R"({"reason":"offline","recordedSeconds":5,"keptAt":1)");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("owner of the wrong type")
            << QByteArray(R"({"reason":"offline","recordedSeconds":5,"keptAt":1,"attempts":0,"owner":7})");
    }
    void unreadableRecordIsSetAsideNotSent()
    {
        QFETCH(QByteArray, bytes);
        installSender();
        QVERIFY(m_store->keep(makeTake("recording_1.wav"), "offline", 5));
        m_clock->advance(1000);
        QVERIFY(m_store->keep(makeTake("recording_2.wav"), "offline", 5));
        QFile f(unsentDir() + "/recording_1.json");
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        QCOMPARE(m_store->pendingTakes(), QStringList{kept("recording_2.wav")});
        m_clock->advance(5000);
        QCOMPARE(m_sent.size(), 1);
        QCOMPARE(QFileInfo(m_sent[0].path).fileName(), QStringLiteral("recording_2.wav"));
        // the take and its record wait aside, whole, for nobody's account
        QVERIFY(!QFileInfo::exists(kept("recording_1.wav")));
        QVERIFY(QFileInfo::exists(m_store->asideFolder() + "/recording_1.wav"));
        QFile aside(m_store->asideFolder() + "/recording_1.json");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), bytes);
        // a record rewritten after an answer is whole, with no temporary left behind
        answer(UnsentRecordings::Outcome::retryLater());
        QCOMPARE(record("recording_2.wav").value("attempts").toInt(), 1);
        QCOMPARE(QDir(unsentDir()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"recording_2.json", "recording_2.wav"}));
    }

    void pruneByAge_data()
    {
        QTest::addColumn<bool>("birthKnown");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<bool>("pruned");
        QTest::newRow("exactly 7 days") << true << qint64(604800) << false;
        QTest::newRow("one second older") << true << qint64(604801) << true;
        QTest::newRow("no birth date: record 2 days old") << false << qint64(2 * 86400) << false;
        QTest::newRow("no birth date: record 8 days old") << false << qint64(8 * 86400) << true;
    }
    void pruneByAge()
    {
        QFETCH(bool, birthKnown);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, pruned);
        QVERIFY(m_store->keep(makeTake("recording_1.wav"), "offline", 5));
        if (!birthKnown)
            m_births.remove("recording_1.wav");
        m_clock->advance(ageSeconds * 1000);
        m_store->pruneExpired();
        QCOMPARE(QFileInfo::exists(kept("recording_1.wav")), !pruned);
        QCOMPARE(QFileInfo::exists(unsentDir() + "/recording_1.json"), !pruned);
    }

    void reasonTexts_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("text");
        QTest::newRow("dns") << "dns"
                             << "the network couldn't look up our server";
        QTest::newRow("offline") << "offline"
                                 << "the network dropped";
        QTest::newRow("server") << "server_503"
                                << "the server was restarting (503)";
        QTest::newRow("interrupted") << "interrupted"
                                     << "Vantorix stopped before the take was sent";
        QTest::newRow("signed out") << "signed_out"
                                    << "you were signed out";
        QTest::newRow("case matters") << "Offline"
                                      << "the server's answer was broken";
    }
    void reasonTexts()
    {
        QFETCH(QString, reason);
        QFETCH(QString, text);
        UnsentRecordings::Info info;
        info.reason = reason;
        QCOMPARE(info.reasonText(), text);
    }
};
VANTORIX_TEST(UnsentRecordingsTest)

#include "tst_UnsentRecordings.moc"
