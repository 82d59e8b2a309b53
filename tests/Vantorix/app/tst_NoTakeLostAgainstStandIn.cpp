// Takes that reach no text at once are not lost: a socket that cannot connect
// leaves the recording running and the take goes the HTTP way (kept when that
// fails too), a take recorded while signed out waits for the next sign-in, a
// take whose run was killed is repaired and kept at the next start, and a take
// file that cannot be written says so (the socket's copy is still transcribed).

#include "support/FileSizeLimit.h"
#include "pipeline/DictationFeedback.h"
#include "support/StandInDictation.h"

#include "account/SignInCallback.h"
#include "app/AccountWiring.h"
#include "audio/UnsentRecordings.h"
#include "audio/UnsentResender.h"
#include "app/PipelineWiring.h"
#include "pipeline/TakeFileLocks.h"
#include "support/TestRunner.h"

#include "platform/NotificationCenter.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>

using devservice::FailureAction;
using devservice::FailureRule;

namespace {

// Sets a WAV file's RIFF and data lengths to zero, as a writer killed before
// closing its file leaves them.
void tearWavHeader(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray head = f.read(4096);
    const qsizetype data = head.indexOf("data");
    QVERIFY(data > 0);
    const QByteArray zero(4, '\0');
    QVERIFY(f.seek(4) && f.write(zero) == 4);
    QVERIFY(f.seek(data + 4) && f.write(zero) == 4);
}

// A lock file as a process leaves it when it is killed: its process is gone.
void writeLockOfADeadProcess(const QString &lockPath)
{
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    QVERIFY(gone.waitForStarted());
    const qint64 pid = gone.processId();
    QVERIFY(gone.waitForFinished());
    QFile f(lockPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::number(pid) + "\nvantorix\n" + QSysInfo::machineHostName().toUtf8() + "\n"
            + QSysInfo::machineUniqueId() + "\n");
}

} // namespace

class NoTakeLostAgainstStandIn : public standin::RigTest {
    Q_OBJECT

    void failUploads(FailureAction action)
    {
        FailureRule rule;
        rule.method = "POST";
        rule.path = "/vantorix/transcribe";
        rule.action = action;
        rule.times = -1;
        rig->state().addFailure(rule);
    }
    QStringList toasts;
    void watchToasts()
    {
        toasts.clear();
        ContentViewModel *vm = &rig->vm();
        QObject::connect(vm, &ContentViewModel::toastMessageChanged, vm, [this, vm] {
            if (!vm->toastMessage().isEmpty())
                toasts << vm->toastMessage();
        });
    }
    bool toastContains(const QString &part) const
    {
        for (const QString &t : toasts)
            if (t.contains(part))
                return true;
        return false;
    }

private Q_SLOTS:
    // The socket gives up connecting while the key is held: the recording
    // runs to the release, the file goes the HTTP way, and when that fails
    // too the take is kept and the user told so.
    void unreachableServiceKeepsTheWholeTake()
    {
        rig->beginTake(3.5, WavFileAudioInput::Pace::realTime);
        watchToasts();
        failUploads(FailureAction::Drop);
        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY(rig->vm().isRecording());
        rig->socket->closeAll();
        Q_EMIT rig->app().socket().errorReceived(
            QStringLiteral("Local server not running. Start the server or switch to Cloud mode."), std::nullopt);
        QTest::qWait(50);
        QVERIFY(rig->vm().isRecording());
        QVERIFY(QTest::qWaitFor([this] { return rig->played.load(); }, 10000));
        rig->release();

        QTRY_COMPARE_WITH_TIMEOUT(rig->app().unsent().pendingTakes().size(), 1, 10000);
        const UnsentRecordings::Info info = rig->app().unsent().readInfo(rig->app().unsent().pendingTakes().first());
        QCOMPARE(info.reason, QStringLiteral("offline"));
        QVERIFY2(std::abs(info.recordedSeconds - 3.5) < 0.3, qPrintable(QString::number(info.recordedSeconds)));
        // The toast follows the kept record.
        QTRY_VERIFY2(toastContains("Your dictation is saved"), qPrintable(toasts.join(" | ")));
        QCOMPARE(rig->pasted(), QStringList());
        QCOMPARE(rig->takeFiles(), QStringList());
    }

    // The session was lost before the release: the take waits, the sign-in
    // prompt says so, and the next sign-in brings its text.
    void signedOutTakeWaitsForTheNextSignIn()
    {
        rig->keepResender = true;
        const auto noResender = qScopeGuard([this] { rig->keepResender = false; });
        rig->beginTake(3.5, WavFileAudioInput::Pace::asFastAsPossible);
        rig->vm().preferences().setUseWebSocket(false);
        watchToasts();
        QStringList prompts;
        const QMetaObject::Connection watching = rig->app().notifications().observe(
            kShowUpgradeWindow, this, [&](const UpgradePrompt &p) { prompts << p.message; });
        const auto unwatch = qScopeGuard([&] { QObject::disconnect(watching); });
        QStringList recovered;
        QObject::connect(rig->shell->resender.get(), &UnsentResender::dictationRecovered, this,
                         [&](const QString &text) { recovered << text; });

        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY(rig->vm().isRecording());
        rig->app().credentials().deleteAccessToken();
        QVERIFY(QTest::qWaitFor([this] { return rig->played.load(); }, 10000));
        rig->release();

        QTRY_COMPARE(rig->app().unsent().pendingTakes().size(), 1);
        QCOMPARE(rig->app().unsent().readInfo(rig->app().unsent().pendingTakes().first()).reason,
                 QStringLiteral("signed_out"));
        QTRY_COMPARE(prompts.size(), 1);
        QVERIFY2(prompts.first().contains("Your dictation is saved and will be sent after you sign in"),
                 qPrintable(prompts.first()));
        QVERIFY(toastContains("You are signed out"));
        QCOMPARE(rig->uploads(), 0);
        QCOMPARE(rig->takeFiles(), QStringList());

        // Signed in again: the connection's retry sends the take.
        const auto session = rig->service->signIn(QStringLiteral("dee@example.com"),
                                                  rig->app().sessionManager().deviceID());
        rig->app().credentials().saveAccessToken(session.token);
        rig->state().scriptTranscription("said while signed out");
        rig->app().unsent().retryNow();
        QTest::qWait(20);
        rig->clock().advance(0);
        QTRY_COMPARE(recovered, QStringList{"said while signed out"});
        QCOMPARE(rig->uploads(), 1);
        QVERIFY(rig->app().unsent().pendingTakes().isEmpty());
    }

    // At start, the take files of a killed run are repaired and kept; those
    // of a running take and those without a lock are not touched, and a
    // short one is left to the purge.
    void takesOfAKilledRunAreKeptAtStart()
    {
        const QString folder = takes::takesDirectory();
        const auto tidy = qScopeGuard([&] {
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(QDir(folder).filePath(name));
            takes::releaseLocksOfGoneTakes();
        });
        struct Take {
            QString name;
            double seconds;
            enum { deadLock, liveLock, noLock } lock;
        };
        const QList<Take> made = {{"recording_100.000.wav", 4.2, Take::deadLock},
                                  {"recording_101.000.wav", 1.0, Take::deadLock},
                                  {"recording_102.000.wav", 4.0, Take::liveLock},
                                  {"recording_103.000.wav", 4.0, Take::noLock}};
        for (const Take &t : made) {
            const QString path = QDir(folder).filePath(t.name);
            standin::writeTake(path, t.seconds);
            tearWavHeader(path);
            if (t.lock == Take::deadLock)
                writeLockOfADeadProcess(takes::takeLockPath(path));
            else if (t.lock == Take::liveLock)
                takes::lockTakeFile(path);
        }

        wiring::purgeOldTakes(rig->app());

        const QStringList kept = rig->app().unsent().pendingTakes();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(kept.first()).fileName(), QStringLiteral("recording_100.000.wav"));
        const UnsentRecordings::Info info = rig->app().unsent().readInfo(kept.first());
        QCOMPARE(info.reason, QStringLiteral("interrupted"));
        QVERIFY2(std::abs(info.recordedSeconds - 4.2) < 0.01, qPrintable(QString::number(info.recordedSeconds)));
        QVERIFY(std::abs(takes::audioFileDuration(kept.first()) - 4.2) < 0.01);
        QCOMPARE(rig->takeFiles(),
                 (QStringList{"recording_101.000.wav", "recording_102.000.wav", "recording_103.000.wav"}));
        QVERIFY(!QFileInfo::exists(takes::takeLockPath(QDir(folder).filePath("recording_100.000.wav"))));
        QVERIFY(!QFileInfo::exists(takes::takeLockPath(QDir(folder).filePath("recording_101.000.wav"))));
        QVERIFY(QFileInfo::exists(takes::takeLockPath(QDir(folder).filePath("recording_102.000.wav"))));
    }

    // A take belongs to the account that recorded it: a take of another
    // account (its run killed, or its text never came) is kept for that
    // account and never sent under the one signed in now; one recorded
    // signed out waits for whoever signs in.
    void takesStayWithTheirAccount_data()
    {
        QTest::addColumn<bool>("killed"); // else kept by the pipeline after a failed upload
        QTest::newRow("a killed run's take") << true;
        QTest::newRow("a take whose text never came") << false;
    }
    void takesStayWithTheirAccount()
    {
        QFETCH(bool, killed);
        const QString folder = takes::takesDirectory();
        const auto tidy = qScopeGuard([&] {
            for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(QDir(folder).filePath(name));
            takes::releaseLocksOfGoneTakes();
            for (const QString &name : QDir(rig->app().unsent().folder()).entryList(QDir::Files))
                QFile::remove(QDir(rig->app().unsent().folder()).filePath(name));
        });
        QVERIFY(QDir().mkpath(folder));
        const QString other = QStringLiteral("someone.else@example.org");
        const QString take = QDir(folder).filePath("recording_200.000.wav");
        const QString unowned = QDir(folder).filePath("recording_201.000.wav");
        standin::writeTake(take, 4.0);
        standin::writeTake(unowned, 4.0);
        takes::lockTakeFile(take, other);
        takes::lockTakeFile(unowned, std::nullopt);
        QCOMPARE(takes::takeOwner(take), std::optional<std::optional<QString>>(other));
        QCOMPARE(takes::takeOwner(unowned), std::optional<std::optional<QString>>(std::optional<QString>()));
        if (killed) {
            // As a killed run leaves them: the lock's process is gone.
            for (const QString &path : {take, unowned}) {
                QFile lock(takes::takeLockPath(path));
                QVERIFY(lock.open(QIODevice::ReadOnly));
                const QByteArray text = lock.readAll();
                lock.close();
                QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QProcess gone;
                gone.start(QStringLiteral("true"), {});
                QVERIFY(gone.waitForStarted());
                const qint64 pid = gone.processId();
                QVERIFY(gone.waitForFinished());
                lock.write(QByteArray::number(pid) + text.mid(text.indexOf('\n')));
            }
            wiring::purgeOldTakes(rig->app());
        } else {
            // The program's own keeping of a take, as the pipeline calls it.
            const ContentViewModel::Services services = wiring::withApplicationServices(rig->app(), {});
            for (const QString &path : {take, unowned})
                QVERIFY(services.keepUnsent(path, QStringLiteral("quit"), 4.0, std::nullopt));
        }
        // The other account's take is kept in that account's own folder; the unowned one here.
        const QString aside = rig->app().unsent().accountFolder(other);
        const auto tidyAside = qScopeGuard([&] { QDir(aside).removeRecursively(); });
        const QStringList kept = QDir(rig->app().unsent().folder()).entryList({"*.wav"}, QDir::Files);
        QCOMPARE(kept, QStringList{"recording_201.000.wav"});
        QCOMPARE(QDir(aside).entryList({"*.wav"}, QDir::Files), QStringList{"recording_200.000.wav"});
        const QString keptTake = QDir(aside).filePath("recording_200.000.wav");
        QCOMPARE(rig->app().unsent().readInfo(keptTake).owner, std::optional<QString>(other));
        // Under the account signed in here only the unowned take is to be sent.
        const QStringList pending = rig->app().unsent().pendingTakes();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(QFileInfo(pending.first()).fileName(), QStringLiteral("recording_201.000.wav"));
    }

    // A take whose run began under another account (its lock names it) and
    // is kept now, with this account signed in: it goes aside to that
    // account's folder, and this user is told.
    void aTakeOfAnotherAccountKeptNowIsTold()
    {
        rig->keepResender = true;
        const auto noResender = qScopeGuard([this] { rig->keepResender = false; });
        rig->beginTake(1.0, WavFileAudioInput::Pace::asFastAsPossible);
        watchToasts();
        UnsentRecordings &store = rig->app().unsent();
        const QString other = QStringLiteral("cid@example.net");
        const QString aside = store.accountFolder(other);
        const auto tidy = qScopeGuard([&] { QDir(aside).removeRecursively(); });
        QVERIFY(QDir().mkpath(takes::takesDirectory()));
        const QString path = QDir(takes::takesDirectory()).filePath(QStringLiteral("recording_400.000.wav"));
        standin::writeTake(path, 4.0);
        takes::lockTakeFile(path, other);
        const ContentViewModel::Services services = wiring::withApplicationServices(rig->app(), {});
        QVERIFY(services.keepUnsent(path, QStringLiteral("quit"), 4.0, std::nullopt));
        QTRY_VERIFY2(toastContains("1 recording made under another account was kept aside"),
                     qPrintable(toasts.join(" | ")));
        QCOMPARE(QDir(aside).entryList({"*.wav"}, QDir::Files), QStringList{"recording_400.000.wav"});
        QVERIFY(store.pendingTakes().isEmpty());
        takes::releaseLocksOfGoneTakes();
    }

    // Another account signs in on this computer: the takes kept for the one
    // before are moved into that account's own private folder, the user is
    // told, and nothing of them is sent however often the store retries.
    // Signed in again as their account, they come back and are sent under it.
    void anotherAccountsTakesWaitAsideUntilItSignsInAgain()
    {
        rig->keepResender = true;
        const auto noResender = qScopeGuard([this] { rig->keepResender = false; });
        rig->beginTake(1.0, WavFileAudioInput::Pace::asFastAsPossible);
        watchToasts();
        UnsentRecordings &store = rig->app().unsent();
        const QString owner = rig->app().defaults().string("connected_user_email").value_or(QString());
        QVERIFY(!owner.isEmpty());
        const QString aside = store.accountFolder(owner);
        const auto tidy = qScopeGuard([&] { QDir(aside).removeRecursively(); });
        QStringList recovered;
        QObject::connect(rig->shell->resender.get(), &UnsentResender::dictationRecovered, this,
                         [&](const QString &text) { recovered << text; });
        const auto keptHere = [&] { return QDir(store.folder()).entryList({"*.wav"}, QDir::Files, QDir::Name); };
        const auto keptAside = [&] { return QDir(aside).entryList({"*.wav"}, QDir::Files, QDir::Name); };

        // Two takes whose text never came, kept for the account signed in.
        QVERIFY(QDir().mkpath(takes::takesDirectory()));
        const ContentViewModel::Services services = wiring::withApplicationServices(rig->app(), {});
        for (const char *name : {"recording_300.000.wav", "recording_301.000.wav"}) {
            const QString path = QDir(takes::takesDirectory()).filePath(QLatin1String(name));
            standin::writeTake(path, 4.0);
            QVERIFY(services.keepUnsent(path, QStringLiteral("timeout"), 4.0, std::nullopt));
        }
        const QStringList both{"recording_300.000.wav", "recording_301.000.wav"};
        QCOMPARE(keptHere(), both);

        // The sign-in the browser hands back through the program's own link.
        const auto signInAs = [&](const QString &email) {
            const QString token = rig->state().issueConnectToken(email);
            SignInCallback &callback = rig->shell->account->signInCallback();
            callback.browserSignInStarted();
            callback.handleURLEvent(QStringLiteral("vantorix://connect?token=%1&email=%2")
                                        .arg(token, QString::fromLatin1(QUrl::toPercentEncoding(email))));
            QTRY_COMPARE(rig->app().defaults().string("connected_user_email").value_or(QString()), email);
        };
        signInAs(QStringLiteral("bea@example.org"));

        QTRY_COMPARE(keptAside(), both);
        QCOMPARE(keptHere(), QStringList());
        const auto privateFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFile::permissions(aside), privateFolder);
        QCOMPARE(QFile::permissions(QFileInfo(aside).path()), privateFolder);
        QCOMPARE(QDir(aside).entryList({"*.json"}, QDir::Files).size(), 2); // with their owner
        QVERIFY(store.pendingTakes().isEmpty());
        QTRY_VERIFY2(toastContains("2 recordings made under another account were kept aside"),
                     qPrintable(toasts.join(" | ")));

        // Nothing of them goes under this account, whatever triggers a re-send.
        store.retryNow();
        rig->advance(20000);
        store.sendNext();
        rig->advance(5000);
        QCOMPARE(rig->uploads(), 0);
        QCOMPARE(keptAside(), both);

        // Their account again: they come back and are sent under it.
        rig->state().scriptTranscription("the first kept take");
        rig->state().scriptTranscription("the second kept take");
        signInAs(owner);
        QTRY_COMPARE(keptHere(), both);
        QCOMPARE(keptAside(), QStringList());
        QCOMPARE(store.pendingTakes().size(), 2);
        for (int i = 0; i < 100 && recovered.size() < 2; ++i)
            rig->advance(1000);
        QCOMPARE(recovered, (QStringList{"the first kept take", "the second kept take"}));
        const QList<devservice::RecordedRequest> uploads = rig->state().requestsTo("POST", "/vantorix/transcribe");
        QCOMPARE(uploads.size(), 2);
        for (const devservice::RecordedRequest &upload : uploads) {
            const QByteArray bearer = upload.header("Authorization");
            QVERIFY(bearer.startsWith("Bearer "));
            const devservice::Session *session = rig->state().sessionForToken(QString::fromLatin1(bearer.mid(7)));
            QVERIFY(session);
            QCOMPARE(session->email, owner);
        }
        QCOMPARE(keptHere(), QStringList());
    }

    // The take file stops growing (the process may write no more than 64 kB
    // to a file, as on a nearly full disk): the user is told why, and a take
    // the socket received whole still brings its text.
    void takeFileThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::newRow("socket take") << true;
        QTest::newRow("HTTP take") << false;
    }
    void takeFileThatCannotBeWritten()
    {
        QFETCH(bool, socket);
        rig->beginTake(4.0, WavFileAudioInput::Pace::realTime);
        rig->vm().preferences().setUseWebSocket(socket);
        rig->state().scriptTranscription("the service heard it all");
        watchToasts();

        QString file;
        {
            const testsupport::FileSizeLimit full(64 * 1024);
            QVERIFY(full.isSet());
            file = rig->recordWholeFile();
        }
        QVERIFY(!file.isEmpty());

        const QString told = QStringLiteral("The recording could not be saved: File too large.");
        QTRY_VERIFY2(toastContains(told), qPrintable(toasts.join(" | ")));
        if (socket) {
            QTRY_COMPARE(rig->pasted(), QStringList{"the service heard it all"});
            QCOMPARE(rig->uploads(), 0);
        } else {
            QTRY_COMPARE(rig->vm().permissionStatusMessage(), told);
            QTest::qWait(100);
            QCOMPARE(rig->pasted(), QStringList());
            QCOMPARE(rig->uploads(), 0);
        }
        QVERIFY(!toastContains("too short"));
        QTRY_COMPARE(rig->takeFiles(), QStringList());
    }

    // No take file can be made at all (the disk is full before the key goes
    // down): the user is told at key-down, a streamed take still reaches the
    // service and brings its text, and no empty file is left behind.
    void takeFileThatCannotBeMade_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::newRow("socket take") << true;
        QTest::newRow("HTTP take") << false;
    }
    void takeFileThatCannotBeMade()
    {
        QFETCH(bool, socket);
        rig->beginTake(3.0, WavFileAudioInput::Pace::realTime);
        rig->vm().preferences().setUseWebSocket(socket);
        // Texts an earlier take left unheard go first.
        while (rig->state().nextTranscription() != rig->state().defaultTranscription) {}
        rig->state().scriptTranscription("streamed without a file");
        watchToasts();
        const QString told = QStringLiteral("The recording could not be saved: File too large.");

        const testsupport::FileSizeLimit full(16); // not even a WAV header fits
        QVERIFY(full.isSet());
        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY2(toastContains(told), qPrintable(toasts.join(" | ")));
        QCOMPARE(rig->takeFiles(), QStringList());
        // Nor a lock of a take that does not exist (hidden files included).
        const auto everyFile = [] {
            return QDir(takes::takesDirectory()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        };
        QCOMPARE(everyFile(), QStringList());
        if (!socket) {
            // Nothing would carry the audio: the take ends at once, and says why.
            QTRY_VERIFY(!rig->vm().isRecording());
            QTRY_VERIFY2(rig->vm().permissionStatusMessage().startsWith("Error: Cannot create the take file"),
                         qPrintable(rig->vm().permissionStatusMessage()));
            rig->release();
            QTest::qWait(100);
            QCOMPARE(rig->pasted(), QStringList());
            QCOMPARE(rig->uploads(), 0);
            return;
        }
        QVERIFY(rig->vm().isRecording());
        QVERIFY(QTest::qWaitFor([this] { return rig->played.load(); }, 10000));
        rig->release();
        QTRY_COMPARE(rig->pasted(), QStringList{"streamed without a file"});
        QCOMPARE(rig->uploads(), 0);
        QCOMPARE(rig->takeFiles(), QStringList());
        QCOMPARE(everyFile(), QStringList());
    }
};
VANTORIX_TEST(NoTakeLostAgainstStandIn)

#include "tst_NoTakeLostAgainstStandIn.moc"
