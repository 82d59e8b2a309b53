#include "support/FileMode.h"
#include "support/FileSizeLimit.h"
#include "support/NotAFile.h"
#include "support/TestRunner.h"
#include "support/WithoutFileOverride.h"

#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

class UserDefaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name = QStringLiteral("standard.json")) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void typedValuesSurviveReopen_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("storedType");
        QTest::addColumn<QVariant>("expected"); // the value as read back

        const QByteArray bytes("\x00\x01\xff text", 8);
        QTest::newRow("bool true") << QVariant(true) << int(QMetaType::Bool) << QVariant(true);
        QTest::newRow("bool false") << QVariant(false) << int(QMetaType::Bool) << QVariant(false);
        QTest::newRow("int widens to int64")
            << QVariant(42) << int(QMetaType::LongLong) << QVariant::fromValue<qint64>(42);
        QTest::newRow("int64 beyond double precision")
            << QVariant::fromValue<qint64>((qint64(1) << 60) + 1) << int(QMetaType::LongLong)
            << QVariant::fromValue<qint64>((qint64(1) << 60) + 1);
        QTest::newRow("double") << QVariant(0.1) << int(QMetaType::Double) << QVariant(0.1);
        QTest::newRow("integral double stays double") << QVariant(3.0) << int(QMetaType::Double) << QVariant(3.0);
        QTest::newRow("string") << QVariant(QStringLiteral("Grüße \"1\"")) << int(QMetaType::QString)
                                << QVariant(QStringLiteral("Grüße \"1\""));
        QTest::newRow("numeric string stays string")
            << QVariant(QStringLiteral("12")) << int(QMetaType::QString) << QVariant(QStringLiteral("12"));
        QTest::newRow("string list") << QVariant(QStringList{"a", "", "c"}) << int(QMetaType::QVariantList)
                                     << QVariant(QVariantList{"a", "", "c"});
        QTest::newRow("data") << QVariant(bytes) << int(QMetaType::QByteArray) << QVariant(bytes);
        const QVariantMap nested{{"flag", true},
                                 {"count", 7},
                                 {"names", QStringList{"x"}},
                                 {"inner", QVariantMap{{"rate", 0.5}, {"raw", bytes}}}};
        const QVariantMap nestedRead{{"flag", true},
                                     {"count", QVariant::fromValue<qint64>(7)},
                                     {"names", QVariantList{"x"}},
                                     {"inner", QVariantMap{{"rate", 0.5}, {"raw", bytes}}}};
        QTest::newRow("dictionary") << QVariant(nested) << int(QMetaType::QVariantMap) << QVariant(nestedRead);
    }

    void typedValuesSurviveReopen()
    {
        QFETCH(QVariant, value);
        QFETCH(int, storedType);
        QFETCH(QVariant, expected);
        QVariant before;
        {
            UserDefaults d(path());
            d.set("key", value);
            before = d.object("key");
        }
        UserDefaults reopened(path());
        const QVariant after = reopened.object("key");
        QCOMPARE(after.typeId(), storedType);
        QCOMPARE(after, expected);
        // The value reads the same before and after the reopen, nested types included.
        QCOMPARE(before.typeId(), after.typeId());
        QCOMPARE(before, after);
        if (storedType == QMetaType::QVariantMap) {
            const QVariantMap m = *reopened.dictionary("key");
            QCOMPARE(m.value("count").typeId(), int(QMetaType::LongLong));
            QCOMPARE(m.value("names").typeId(), int(QMetaType::QVariantList));
            QCOMPARE(before.toMap().value("count").typeId(), int(QMetaType::LongLong));
        }
    }

    void coercedBoolReads_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("bool true") << QVariant(true) << true;
        QTest::newRow("number 1") << QVariant(1) << true;
        QTest::newRow("number 0") << QVariant(0) << false;
        QTest::newRow("fraction") << QVariant(0.25) << true;
        QTest::newRow("string true") << QVariant("true") << true;
        QTest::newRow("string YES") << QVariant(" YES ") << true;
        QTest::newRow("string 1") << QVariant("1") << true;
        QTest::newRow("string 0") << QVariant("0") << false;
        QTest::newRow("string no") << QVariant("no") << false;
        QTest::newRow("string y") << QVariant("y") << false;
        QTest::newRow("other text") << QVariant("enabled") << false;
        QTest::newRow("data") << QVariant(QByteArray("1")) << false;
        QTest::newRow("list") << QVariant(QStringList{"true"}) << false;
    }

    void coercedBoolReads()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, expected);
        UserDefaults d;
        d.set("flag", stored);
        QCOMPARE(d.boolValue("flag"), expected);
    }

    void nothingWrittenBeforeFirstChange()
    {
        {
            UserDefaults d(path());
            QVERIFY(!d.object("missing").isValid());
            QCOMPARE(d.boolValue("missing"), false);
            d.remove("missing");
            QVERIFY(d.synchronize());
        }
        QVERIFY(!QFile::exists(path()));

        UserDefaults d(path());
        {
            UserDefaults::Batch batch(d);
            d.setBool("a", true);
            d.setString("b", "x");
            QVERIFY2(!QFile::exists(path()), "a batch writes once, when it ends");
        }
        QVERIFY(QFile::exists(path()));
        QCOMPARE(UserDefaults(path()).keys().size(), 2);
    }

    void theSameValueAgainChangesNothing_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("again");
        QTest::addColumn<bool>("written");
        QTest::newRow("same bool") << QVariant(true) << QVariant(true) << false;
        QTest::newRow("same text") << QVariant("x") << QVariant("x") << false;
        QTest::newRow("same list") << QVariant(QVariantList{1, "a"}) << QVariant(QVariantList{1, "a"}) << false;
        QTest::newRow("other value") << QVariant(true) << QVariant(false) << true;
        QTest::newRow("other type, equal number") << QVariant(1) << QVariant(1.5 - 0.5) << true;
    }

    // Each write is flushed to disk; setting a value a key already holds
    // (several parts of the launch do) neither writes nor tells observers.
    void theSameValueAgainChangesNothing()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, again);
        QFETCH(bool, written);
        UserDefaults d(path());
        d.set("key", first);
        QVERIFY(QFile::exists(path()));
        QVERIFY(QFile::remove(path()));
        QStringList told;
        d.addObserver([&told](const QString &key) { told << key; });
        d.set("key", again);
        QCOMPARE(QFile::exists(path()), written);
        QCOMPARE(told, written ? QStringList{"key"} : QStringList{});
        QCOMPARE(d.object("key"), again);
    }

    void unreadableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("cut short") << QByteArray("{\"selectedModel\": \"a\", \"keepFill");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("empty") << QByteArray();
    }
    void unreadableFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("\\[UserDefaults\\] .*standard\\.json cannot be read .*kept as "
                                                ".*standard\\.unreadable-.*\\.json, starting from defaults"));
        UserDefaults d(path());
        QVERIFY(d.keys().isEmpty());
        const QStringList kept = QDir(m_dir.path()).entryList({"standard.unreadable-*.json"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile keptFile(m_dir.filePath(kept.first()));
        QVERIFY(keptFile.open(QIODevice::ReadOnly));
        QCOMPARE(keptFile.readAll(), content);

        // The next change starts a fresh file; the kept one is untouched.
        d.setBool("dictationSoundsEnabled", false);
        QVERIFY(d.synchronize());
        QVERIFY(UserDefaults(path()).contains("dictationSoundsEnabled"));
        QCOMPARE(UserDefaults(path()).boolValue("dictationSoundsEnabled"), false);
        QCOMPARE(QDir(m_dir.path()).entryList({"standard.unreadable-*.json"}, QDir::Files), kept);
    }

    // What is no regular file in the settings file's place (a FIFO nobody
    // writes to, a link to a device, a file too large to be settings) is
    // never read: it is set aside as an unreadable file is, and the suite
    // starts from its defaults at once.
    void notAFileIsSetAside_data()
    {
        QTest::addColumn<testsupport::NotAFile>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << testsupport::NotAFile::Fifo << "a FIFO, not a regular file";
        QTest::newRow("link to /dev/zero")
            << testsupport::NotAFile::LinkToDevZero << "a character device, not a regular file";
        QTest::newRow("past the size limit")
            << testsupport::NotAFile::Oversized
            << QStringLiteral("larger than %1 bytes").arg(UserDefaults::kFileSizeLimit);
    }
    void notAFileIsSetAside()
    {
        QFETCH(testsupport::NotAFile, kind);
        QFETCH(QString, reason);
        QVERIFY(testsupport::makeNotAFile(kind, path(), UserDefaults::kFileSizeLimit));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("\\[UserDefaults\\] .*standard\\.json cannot be read \\("
                                                + QRegularExpression::escape(reason)
                                                + "\\); kept as .*standard\\.unreadable-.*\\.json"));
        std::unique_ptr<UserDefaults> d;
        QVERIFY(testsupport::returnsPromptly([&] { d = std::make_unique<UserDefaults>(path()); }, path()));
        QVERIFY(d->keys().isEmpty());
        QVERIFY(!QFileInfo::exists(path()));
        QCOMPARE(QDir(m_dir.path()).entryList({"standard.unreadable-*.json"}, QDir::System | QDir::Files).size(), 1);
        d->setBool("dictationSoundsEnabled", false);
        QVERIFY(d->synchronize());
        QVERIFY(UserDefaults(path()).contains("dictationSoundsEnabled"));
        QCOMPARE(UserDefaults(path()).boolValue("dictationSoundsEnabled"), false);
    }

    // A write that fails part way (a full disk; here a file size limit)
    // leaves the last whole file in place and is tried again later.
    void failedWriteKeepsTheLastFile()
    {
        UserDefaults d(path());
        QStringList reported;
        d.setWriteFailureObserver([&reported](const QString &reason) { reported << reason; });
        d.setString("selectedModel", "gpt-transcribe");
        QVERIFY(d.synchronize());
        const qint64 before = QFileInfo(path()).size();

        bool written = true;
        {
            const testsupport::FileSizeLimit full(before + 16);
            QVERIFY(full.isSet());
            d.setString("note", QString(4096, QLatin1Char('x')));
            written = d.synchronize();
        }

        QVERIFY(!written);
        // Two writes failed (the change, then the explicit one): told once, with the reason.
        QCOMPARE(reported.size(), 1);
        QVERIFY2(!reported.first().isEmpty(), "no reason given");
        UserDefaults kept(path());
        QCOMPARE(kept.string("selectedModel").value_or(QString()), QStringLiteral("gpt-transcribe"));
        QVERIFY(!kept.contains("note"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"standard.json"});
        // With room again, the change reaches the file.
        QVERIFY(d.synchronize());
        QCOMPARE(UserDefaults(path()).string("note").value_or(QString()).size(), 4096);
        QCOMPARE(reported.size(), 1);
    }

    // Settings close to the size the reader accepts: what is written is read
    // back whole at the next start (compact where the indented form would
    // pass the limit), and a change that would pass it even so is refused
    // and told, with the last file kept.
    void writtenSettingsStayReadable_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<int>("valueLength");
        QTest::addColumn<bool>("fits");
        // Compact about 0.6 MB under the limit, indented about 0.8 MB past it.
        QTest::newRow("indented past the limit") << 65536 << 480 << true;
        QTest::newRow("compact past the limit") << 2 << int(UserDefaults::kFileSizeLimit / 2) << false;
    }
    void writtenSettingsStayReadable()
    {
        QFETCH(int, keys);
        QFETCH(int, valueLength);
        QFETCH(bool, fits);
        UserDefaults d(path());
        QStringList reported;
        d.setWriteFailureObserver([&reported](const QString &reason) { reported << reason; });
        d.setString("selectedModel", "gpt-transcribe");
        QVERIFY(d.synchronize());
        const QByteArray lastGood = [this] {
            QFile f(path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        if (!fits)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("\\[UserDefaults\\] .*could not be written"));
        {
            const UserDefaults::Batch batch(d);
            for (int i = 0; i < keys; ++i)
                d.setString(QStringLiteral("note_%1").arg(i, 6, 10, QLatin1Char('0')),
                            QString(valueLength, QLatin1Char('a' + i % 26)));
        }
        QCOMPARE(d.synchronize(), fits);
        QVERIFY(QFileInfo(path()).size() <= UserDefaults::kFileSizeLimit);
        UserDefaults reopened(path());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"standard.json"});
        QCOMPARE(reopened.string("selectedModel").value_or(QString()), QStringLiteral("gpt-transcribe"));
        if (fits) {
            QCOMPARE(reopened.keys().size(), keys + 1);
            const int last = keys - 1;
            QCOMPARE(reopened.string(QStringLiteral("note_%1").arg(last, 6, 10, QLatin1Char('0'))).value_or(QString()),
                     QString(valueLength, QLatin1Char('a' + last % 26)));
            QVERIFY(reported.isEmpty());
        } else {
            QFile f(path());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), lastGood);
            QCOMPARE(reported.size(), 1);
            QVERIFY2(reported.first().contains("32 MiB"), qPrintable(reported.first()));
        }
    }

    // A settings file the system refuses to read (mode 000, the user's own)
    // is not damaged: it stays where and as it is, no change is written over
    // it, and the user is told once what to do.
    void fileUnreadableByItsModeIsLeftAndTold()
    {
        const QByteArray settings = R"({"has_completed_onboarding": {"b": true}})";
        {
            QFile f(path());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(settings);
        }
        QVERIFY(QFile::setPermissions(path(), {}));
        const auto readable = qScopeGuard(
            [this] { QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
        QStringList told;
        {
            const testsupport::WithoutFileOverride asAUser;
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression("\\[UserDefaults\\] .*standard\\.json cannot be read .*left as it is"));
            UserDefaults d(path());
            QVERIFY(d.keys().isEmpty());
            d.setNoticeObserver([&told](const QString &sentence) { told << sentence; });
            d.setBool("dictationSoundsEnabled", false);
            QVERIFY(!d.synchronize());
            d.setNoticeObserver([&told](const QString &sentence) { told << sentence; });
        }
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(path()) && told.first().contains("cannot be read")
                     && told.first().contains("make it readable"),
                 qPrintable(told.first()));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::System), QStringList{"standard.json"});
        QCOMPARE(testsupport::fileMode(path()), 0);
        QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), settings);
    }

    // A link in the settings file's place is read through; it is written
    // through only to the user's own file. A link into another user's folder
    // is set aside, that file stays as it was (and theirs), and the user is told.
    void linkIsWrittenThroughOnlyToTheUsersFile_data()
    {
        QTest::addColumn<bool>("anotherUser");
        QTest::newRow("the user's own file") << false;
        QTest::newRow("another user's file") << true;
    }
    void linkIsWrittenThroughOnlyToTheUsersFile()
    {
        QFETCH(bool, anotherUser);
        if (anotherUser && ::geteuid() != 0)
            QSKIP("only the superuser can make a file of another user");
        const uid_t nobody = 65534;
        const QString folder = m_dir.filePath("elsewhere");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + "/settings.json";
        const QByteArray theirs = R"({"selectedModel": {"s": "theirs"}})";
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(theirs);
        }
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        if (anotherUser) {
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), nobody, nobody), 0);
            QCOMPARE(::chown(QFile::encodeName(target).constData(), nobody, nobody), 0);
        }
        QVERIFY(QFile::link(target, path()));

        QStringList told;
        if (anotherUser)
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression("\\[UserDefaults\\] .*standard\\.json is a link to a file of another "
                                   "user; the link was kept as .*standard\\.link-.*\\.json"));
        {
            UserDefaults d(path());
            d.setNoticeObserver([&told](const QString &sentence) { told << sentence; });
            QCOMPARE(d.string("selectedModel").value_or(QString()), QStringLiteral("theirs")); // read through
            d.setString("selectedModel", "mine");
            QVERIFY(d.synchronize());
        }
        QCOMPARE(UserDefaults(path()).string("selectedModel").value_or(QString()), QStringLiteral("mine"));
        struct stat onDisk {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &onDisk), 0);
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        if (!anotherUser) {
            QVERIFY(QFileInfo(path()).isSymLink());
            QVERIFY(f.readAll().contains("mine"));
            QVERIFY(told.isEmpty());
            return;
        }
        QCOMPARE(f.readAll(), theirs);
        QCOMPARE(onDisk.st_uid, nobody);
        QVERIFY(!QFileInfo(path()).isSymLink());
        QCOMPARE(QFileInfo(path()).ownerId(), ::geteuid());
        const QStringList kept = QDir(m_dir.path()).entryList({"standard.link-*.json"}, QDir::System | QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(m_dir.filePath(kept.first())).symLinkTarget(), target);
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(m_dir.filePath(kept.first())), qPrintable(told.first()));
    }

    void removeReachesTheFile()
    {
        {
            UserDefaults d(path());
            d.setInteger("keep", 1);
            d.setInteger("drop", 2);
            d.remove("drop");
            d.set("alsoDrop", 3);
            d.set("alsoDrop", QVariant()); // an invalid value removes too
        }
        UserDefaults reopened(path());
        QCOMPARE(reopened.keys(), QStringList{"keep"});
        QCOMPARE(reopened.integer("keep"), 1);
    }

    void unsupportedValuesAreNotStored()
    {
        UserDefaults d(path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unsupported value type"));
        d.set("when", QVariantList{1, QDateTime::currentDateTimeUtc()});
        QVERIFY(!d.contains("when"));
        QVERIFY(!QFile::exists(path()));
    }

    void suites_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a suite never written") << "legacy.domain" << true;
        QTest::newRow("the standard suite's own file") << "standard" << false;
        QTest::newRow("path separator") << "../escape" << false;
        QTest::newRow("empty") << "" << false;
    }

    void suites()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        UserDefaults standard(path(), "standard");
        const auto suite = standard.suite(name);
        QCOMPARE(bool(suite), opens);
        if (!suite)
            return;
        QCOMPARE(suite->filePath(), path(name + ".json"));
        QVERIFY(suite->keys().isEmpty());
        QVERIFY(!suite->string("anything"));
        QVERIFY(!QFile::exists(suite->filePath()));
        suite->setString("k", "v");
        QVERIFY(QFile::exists(suite->filePath()));
        QVERIFY(!QFile::exists(path())); // the standard suite was not touched
    }

    void manyThreadsWriteAtOnce()
    {
        constexpr int threads = 8;
        constexpr int perThread = 40;
        {
            UserDefaults d(path());
            QList<QThread *> workers;
            for (int t = 0; t < threads; ++t) {
                workers << QThread::create([&d, t] {
                    for (int i = 0; i < perThread; ++i) {
                        d.setInteger(QStringLiteral("t%1.k%2").arg(t).arg(i), t * 1000 + i);
                        d.setString(QStringLiteral("t%1.last").arg(t), QString::number(i));
                    }
                });
                workers.last()->start();
            }
            for (QThread *w : workers) {
                QVERIFY(w->wait(30000));
                delete w;
            }
        }
        QFile f(path());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QJsonDocument::fromJson(f.readAll()).isObject());
        UserDefaults reopened(path());
        QCOMPARE(reopened.keys().size(), threads * perThread + threads);
        for (int t = 0; t < threads; ++t) {
            QCOMPARE(reopened.string(QStringLiteral("t%1.last").arg(t)), QString::number(perThread - 1));
            for (int i = 0; i < perThread; ++i)
                QCOMPARE(reopened.integer(QStringLiteral("t%1.k%2").arg(t).arg(i)), qint64(t * 1000 + i));
        }
    }
};

VANTORIX_TEST(UserDefaultsTest)
#include "tst_UserDefaults.moc"
