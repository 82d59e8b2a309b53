// The pipeline's take against a network and a disk that misbehave: a redirect
// of the upload goes nowhere, an answer that trickles or never comes ends at
// the upload's deadline with the take kept, a take still waiting for its text
// when the run ends is kept with the reason "quit", a take folder that cannot
// be written fails the take at once with its cause, and what a take leaves on
// disk is the user's alone whatever the umask.

#include "support/StandInDictation.h"

#include "audio/UnsentRecordings.h"
#include "foundation/FileLog.h"
#include "pipeline/HTTPTranscriptionRequest.h"
#include "support/FileMode.h"
#include "support/LoopbackListener.h"
#include "support/TestRunner.h"

#include "platform/Paths.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>

#include <sys/stat.h>
#include <unistd.h>

using devservice::FailureAction;
using devservice::FailureRule;

namespace {

// Puts the process umask back when it goes.
class Umask {
public:
    explicit Umask(mode_t mask) : m_previous(::umask(mask)) {}
    ~Umask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

} // namespace

class FaultsAgainstStandIn : public standin::RigTest {
    Q_OBJECT

    void failUploads(FailureAction action, int delayMs = 0, const QByteArray &location = {})
    {
        FailureRule rule;
        rule.method = "POST";
        rule.path = "/vantorix/transcribe";
        rule.action = action;
        rule.status = action == FailureAction::Redirect ? 307 : 200;
        rule.body = R"({"text":"far too late for this take"})";
        rule.delayMs = delayMs;
        rule.location = location;
        rule.times = -1;
        rig->state().addFailure(rule);
    }

    QString keptReason()
    {
        const QStringList kept = rig->app().unsent().pendingTakes();
        return kept.size() == 1 ? rig->app().unsent().readInfo(kept.first()).reason : QString();
    }

private Q_SLOTS:

    void redirectOfTheUploadGoesNowhere()
    {
        testsupport::LoopbackListener elsewhere;
        QVERIFY(elsewhere.isListening());
        rig->beginTake(3.5, WavFileAudioInput::Pace::asFastAsPossible);
        rig->vm().preferences().setUseWebSocket(false);
        failUploads(FailureAction::Redirect, 0, (elsewhere.origin().toString() + "/vantorix/transcribe").toUtf8());

        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(!rig->vm().take().pendingNetworkRequest);
        QTest::qWait(100);
        QCOMPARE(rig->uploads(), 1);
        QCOMPARE(elsewhere.connections, 0);
        QCOMPARE(rig->pasted(), QStringList());
        QCOMPARE(keptReason(), QString("bad_response"));
        QCOMPARE(rig->takeFiles(), QStringList());
    }

    // An answer trickled one byte at a time, and one that never comes: the
    // upload's deadline (60 s for a short take, on the pipeline's clock) ends
    // each attempt, and the take is kept for another try.
    void slowAnswersEndAtTheDeadline_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("a byte at a time") << int(FailureAction::Trickle);
        QTest::newRow("stalled") << int(FailureAction::Stall);
    }
    void slowAnswersEndAtTheDeadline()
    {
        QFETCH(int, action);
        rig->beginTake(3.5, WavFileAudioInput::Pace::asFastAsPossible);
        rig->vm().preferences().setUseWebSocket(false);
        failUploads(FailureAction(action), 500);

        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->uploads(), 1);
        QTest::qWait(1200); // the first bytes of a trickled answer are in
        const qint64 deadlineMs = qint64(httpTranscriptionTimeoutSeconds(3.5) * 1000);
        // Until the deadline the take waits (a second attempt may start meanwhile).
        rig->advance(deadlineMs - 1000);
        QVERIFY(rig->vm().take().pendingNetworkRequest.has_value());
        QVERIFY(rig->app().unsent().pendingTakes().isEmpty());
        // Every attempt ends at its own deadline; the last one keeps the take.
        rig->advance(deadlineMs);
        QTRY_VERIFY(!rig->vm().take().pendingNetworkRequest);
        QCOMPARE(keptReason(), QString("timeout"));
        QCOMPARE(rig->pasted(), QStringList());
        QCOMPARE(rig->takeFiles(), QStringList());
    }

    // The run ends while the take waits for its text: the take is kept with the
    // reason "quit" and its length, the late answer changes nothing, and the
    // clean-up run a second time does nothing more.
    void takeAwaitingItsTextIsKeptAtTheEnd()
    {
        rig->beginTake(3.5, WavFileAudioInput::Pace::asFastAsPossible);
        rig->vm().preferences().setUseWebSocket(false);
        failUploads(FailureAction::Delay, 600);
        rig->state().scriptTranscription("arrives after the end");

        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_COMPARE(rig->uploads(), 1);
        QVERIFY(rig->vm().take().pendingNetworkRequest.has_value());
        QVERIFY(rig->shell->keepAwaitedTakeAndCancel());
        QVERIFY(!rig->shell->keepAwaitedTakeAndCancel());
        QTest::qWait(1000); // the answer would have come meanwhile
        QCOMPARE(rig->pasted(), QStringList());
        QCOMPARE(keptReason(), QString("quit"));
        const UnsentRecordings::Info info = rig->app().unsent().readInfo(rig->app().unsent().pendingTakes().first());
        QVERIFY(std::abs(info.recordedSeconds - 3.5) < 0.2);
        QCOMPARE(rig->takeFiles(), QStringList());
    }

    void chatRequestIsNotKeptAtTheEnd()
    {
        rig->beginTake(3.5, WavFileAudioInput::Pace::asFastAsPossible);
        rig->vm().startPendingRequest(rig->wav, PendingRequestMode::Chat, responder::Http, 60000, 3.5, std::nullopt);
        QVERIFY(!rig->shell->keepAwaitedTakeAndCancel());
        QVERIFY(rig->app().unsent().pendingTakes().isEmpty());
    }

    // A file where the take folder should be, or a folder that cannot be
    // written: the take fails as it starts, and the status line says why.
    void unwritableTakeFolderFailsAtOnce_data()
    {
        QTest::addColumn<bool>("fileInItsPlace");
        QTest::newRow("a file in its place") << true;
        QTest::newRow("read-only folder") << false;
    }
    void unwritableTakeFolderFailsAtOnce()
    {
        QFETCH(bool, fileInItsPlace);
        if (!fileInItsPlace && ::geteuid() == 0)
            QSKIP("the superuser writes into read-only folders");
        rig->beginTake(3.5, WavFileAudioInput::Pace::realTime);
        // An HTTP take needs its file; a streamed one goes on without it
        // (NoTakeLostAgainstStandIn::takeFileThatCannotBeMade).
        rig->vm().preferences().setUseWebSocket(false);
        const auto streamAgain = qScopeGuard([&] { rig->vm().preferences().setUseWebSocket(true); });
        const QString folder = takes::takesDirectory();
        QVERIFY(QDir(folder).removeRecursively());
        if (fileInItsPlace) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            if (QFileInfo(folder).isFile())
                QFile::remove(folder);
            takes::takesDirectory();
        });

        rig->shell->takeControl->handleHotkeyPress();
        QTRY_VERIFY_WITH_TIMEOUT(rig->vm().permissionStatusMessage().startsWith("Error: "), 2000);
        const QString status = rig->vm().permissionStatusMessage();
        QVERIFY2(status.contains(fileInItsPlace ? "Not a directory" : "Permission denied"), qPrintable(status));
        QVERIFY2(status.contains("recording_"), qPrintable(status));
        QTRY_VERIFY(!rig->vm().isRecording());
        QVERIFY(!rig->input->isRunning());
    }

    // Under the usual umask 022, what a take leaves behind (a kept take and
    // its record, the take and log folders, the log) is the user's alone; so
    // is a folder an earlier version left open.
    void filesOfATakeAreTheUsersAlone()
    {
        const Umask loose(022);
        rig->app().defaults().setBool("vantorix_verbose_logging", true);
        QVERIFY(QDir().mkpath(Paths::applicationSupport()));
        QVERIFY(QFile::setPermissions(Paths::applicationSupport(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther));
        rig->beginTake(3.5, WavFileAudioInput::Pace::asFastAsPossible);
        rig->vm().preferences().setUseWebSocket(false);
        FailureRule rule;
        rule.method = "POST";
        rule.path = "/vantorix/transcribe";
        rule.status = 503;
        rule.times = -1;
        rig->state().addFailure(rule);

        QVERIFY(!rig->recordWholeFile().isEmpty());
        QTRY_VERIFY(!rig->vm().take().pendingNetworkRequest);
        filelog::flush();
        rig->app().defaults().setBool("vantorix_verbose_logging", false);
        const QStringList kept = rig->app().unsent().pendingTakes();
        QCOMPARE(kept.size(), 1);
        const QString record = QFileInfo(kept.first()).path() + "/" + QFileInfo(kept.first()).completeBaseName()
            + ".json";
        QCOMPARE(testsupport::fileMode(kept.first()), 0600);
        QCOMPARE(testsupport::fileMode(record), 0600);
        QCOMPARE(testsupport::fileMode(rig->app().unsent().folder()), 0700);
        QCOMPARE(testsupport::fileMode(takes::takesDirectory()), 0700);
        QCOMPARE(testsupport::fileMode(Paths::applicationSupport()), 0700);
        QCOMPARE(testsupport::fileMode(filelog::logFileURL()), 0600);
        QCOMPARE(testsupport::fileMode(Paths::logs()), 0700);
    }
};

VANTORIX_TEST(FaultsAgainstStandIn)
#include "tst_FaultsAgainstStandIn.moc"
