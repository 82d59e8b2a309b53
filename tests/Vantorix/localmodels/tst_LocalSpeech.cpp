#include "FakeAudioFilePlayer.h"
#include "FakeDaemonProcess.h"

#include "support/TestRunner.h"

#include "localmodels/LocalSpeech.h"
#include "localmodels/LocalTTSService.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Engine = LocalSpeech::Engine;

// A speech folder whose interpreter is a stand-in for "python3 -m piper": it
// notes its arguments and pid, writes the text it is given into the "-f"
// file, fails on a text holding "fail" and never ends on one holding "hang".
struct LocalSpeechRig {
    QTemporaryDir data;
    ManualClock clock;
    FakeAudioFilePlayer player;
    std::unique_ptr<LocalTTSService> tts;
    std::unique_ptr<LocalSpeech> speech;
    int finishes = 0;

    LocalSpeechRig()
    {
        LocalTTSService::Sources s;
        s.scheduler = &clock;
        s.processes = [] { return std::make_unique<FakeDaemonProcess>(); };
        s.supportFolder = data.path();
        tts = std::make_unique<LocalTTSService>(std::move(s));
        speech = std::make_unique<LocalSpeech>(*tts, player);
    }
    QString calls() const { return data.filePath("calls"); }
    void installPiper()
    {
        const QString bin = data.filePath("tts/venv/bin");
        QDir().mkpath(bin);
        QFile script(bin + "/python3");
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "echo \"$*\" >> '%1'\n"
                                    "echo $$ > '%1.pid'\n"
                                    "out=''\n"
                                    "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && out=\"$2\"; shift; done\n"
                                    "text=$(cat)\n"
                                    "case \"$text\" in *fail*) exit 1;; *hang*) exec sleep 30;; esac\n"
                                    "printf '%s' \"$text\" > \"$out\"\n")
                         .arg(calls())
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(data.filePath("tts/piper"));
        QFile model(data.filePath("tts/piper/en_US-lessac-medium.onnx"));
        QVERIFY(model.open(QIODevice::WriteOnly));
        model.write("x");
    }
    QStringList callLines() const
    {
        QFile f(calls());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    qint64 lastPid() const
    {
        QFile f(calls() + ".pid");
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    }
    std::function<void()> countFinish()
    {
        return [this] { ++finishes; };
    }
    // Hears every file the player is given until the reading finishes, and
    // returns what the files said.
    QStringList hearUntilFinished()
    {
        QStringList heard;
        qsizetype handled = 0;
        for (;;) {
            if (!QTest::qWaitFor([&] { return finishes > 0 || player.played.size() > handled; }, 10000))
                return heard << QStringLiteral("<nothing happened>");
            if (player.played.size() > handled) {
                QFile f(player.played.at(handled++));
                heard << (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<no file>"));
                player.finishCurrent();
                continue;
            }
            return heard;
        }
    }
};
} // namespace

class LocalSpeechTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Spoken answers start with a voice that runs here, the system voice,
    // whatever else is installed; never Kokoro, which cannot run on Debian.
    void theFirstVoiceIsOneThatRuns_data()
    {
        QTest::addColumn<bool>("flite");
        QTest::addColumn<bool>("python");
        QTest::addColumn<QString>("voice");
        QTest::newRow("flite and python") << true << true << "native";
        QTest::newRow("no flite") << false << true << "native";
        QTest::newRow("no python") << true << false << "native";
    }
    void theFirstVoiceIsOneThatRuns()
    {
        QFETCH(bool, flite);
        QFETCH(bool, python);
        QFETCH(QString, voice);
        QTemporaryDir dir;
        const auto executable = [&dir](const QString &name) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write("#!/bin/sh\n");
            file.close();
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return file.fileName();
        };
        ManualClock clock;
        LocalTTSService::Sources s;
        s.scheduler = &clock;
        s.supportFolder = dir.path();
        s.flite = flite ? executable(QStringLiteral("flite")) : dir.filePath(QStringLiteral("none"));
        s.systemPython = python ? executable(QStringLiteral("python3")) : dir.filePath(QStringLiteral("none"));
        const LocalTTSService tts(std::move(s));
        const LocalTTSService::Engine first = tts.firstEngineThatRuns();
        QCOMPARE(LocalTTSService::rawValue(first), voice);
        QVERIFY(!tts.unavailableReason(first));
        QVERIFY(tts.unavailableReason(LocalTTSService::Engine::kokoro));
    }

    void readings_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<int>("piperRuns");
        QTest::newRow("piper speaks the whole text in one process")
            << "piper"
            << "Hi. This is a test of the reader! Yes" << QStringList{"Hi. This is a test of the reader! Yes"} << 1;
        QTest::newRow("piper that fails is not heard") << "piper"
                                                       << "please fail here" << QStringList{} << 1;
        QTest::newRow("the system voice is the caller's") << "native"
                                                          << "Hello there." << QStringList{} << 0;
        QTest::newRow("kokoro without its model") << "kokoro"
                                                  << "Hello there." << QStringList{} << 0;
    }
    // Each reading ends on its own with its finish, once, whether or not it
    // was heard.
    void readings()
    {
        QFETCH(QString, engine);
        QFETCH(QString, text);
        QFETCH(QStringList, heard);
        QFETCH(int, piperRuns);
        LocalSpeechRig rig;
        rig.installPiper();
        QSignalSpy speaking(rig.speech.get(), &LocalSpeech::isSpeakingChanged);
        rig.speech->speak(text, *LocalTTSService::engineNamed(engine), "af_heart", {}, rig.countFinish());
        QVERIFY(rig.speech->isSpeaking());
        QCOMPARE(rig.hearUntilFinished(), heard);
        QCOMPARE(rig.finishes, 1);
        QVERIFY(!rig.speech->isSpeaking());
        QCOMPARE(speaking.size(), 2);
        QCOMPARE(rig.callLines().size(), piperRuns);
        if (piperRuns) {
            const QStringList args = rig.callLines().first().split(' ');
            QCOMPARE(args.mid(0, 3), (QStringList{"-m", "piper", "-m"}));
            QCOMPARE(args.at(3), rig.data.filePath("tts/piper/en_US-lessac-medium.onnx"));
            QCOMPARE(args.at(4), QString("-f"));
            QVERIFY(args.at(5).endsWith(".wav"));
            QVERIFY(!args.at(5).startsWith(QDir::tempPath() + "/vx_piper_")); // a private folder of the run
        }
    }

    // Every piece of a Piper stream is its own process and file, heard in
    // the order given, equal pieces both.
    void piperStreamPiecesInOrder()
    {
        LocalSpeechRig rig;
        rig.installPiper();
        rig.speech->beginStream(Engine::piper, "af_heart", rig.countFinish());
        rig.speech->enqueueStreamText("first piece");
        rig.speech->enqueueStreamText("  \n ");
        rig.speech->enqueueStreamText("second piece");
        rig.speech->enqueueStreamText("second piece");
        rig.speech->finishStream();
        QCOMPARE(rig.hearUntilFinished(), (QStringList{"first piece", "second piece", "second piece"}));
        QCOMPARE(rig.finishes, 1);
        QCOMPARE(rig.callLines().size(), 3);
        QCOMPARE(QSet<QString>(rig.player.played.cbegin(), rig.player.played.cend()).size(), 3);
    }

    // stop() ends the Piper process at work; the reading never finishes.
    void stopEndsThePiperProcess()
    {
        LocalSpeechRig rig;
        rig.installPiper();
        rig.speech->speak("hang on please", Engine::piper, "af_heart", {}, rig.countFinish());
        QTRY_VERIFY(rig.lastPid() > 0);
        rig.speech->stop();
        QVERIFY(!rig.speech->isSpeaking());
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1").arg(rig.lastPid())), 5000);
        QTest::qWait(50);
        QCOMPARE(rig.finishes, 0);
        QVERIFY(rig.player.played.isEmpty());
    }

    // A stream with the system voice finishes at once and leaves the local
    // reading in progress alone.
    void systemVoiceStreamLeavesTheReading()
    {
        LocalSpeechRig rig;
        rig.installPiper();
        int readingFinishes = 0;
        rig.speech->speak("hang on please", Engine::piper, "af_heart", {}, [&] { ++readingFinishes; });
        QTRY_VERIFY(rig.lastPid() > 0);
        rig.speech->beginStream(Engine::native, "af_heart", rig.countFinish());
        QCOMPARE(rig.finishes, 1);
        QVERIFY(rig.speech->isSpeaking());
        rig.speech->stop();
        QCOMPARE(readingFinishes, 0);
    }
};

VANTORIX_TEST(LocalSpeechTest)
#include "tst_LocalSpeech.moc"
