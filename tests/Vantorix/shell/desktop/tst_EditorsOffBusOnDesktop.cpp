// Dictation into an editor whose text is not on the accessibility bus, in the
// real program on a private desktop: Emacs's GTK build shows its frame on the
// bus, but only a focused panel, never the buffer's text. "Start." is typed
// into a buffer first, then three spoken takes; the buffer, read back through
// Emacs's own server, holds exactly what was typed and dictated after each:
// spaced after "Start." and after each other, once, whole, accented and
// Cyrillic letters included. The program never read the buffer: what spaces
// the first take is the kind of the keys the user typed into the window.

#include "ApplicationFieldsRig.h"

#include <QFileInfo>

namespace {

// A private Emacs: no init files, its server's socket in a folder of the
// test's own, the buffer "x" shown in its one frame.
struct PrivateEmacs {
    QProcess process;
    QString socket;
    QString out;

    bool start(const QString &program, const QTemporaryDir &dir)
    {
        socket = dir.filePath(QStringLiteral("emacs-server"));
        out = dir.filePath(QStringLiteral("buffer.txt"));
        const QString setup = QStringLiteral("(progn (setq server-socket-dir \"%1\") (setq server-name \"vx\") "
                                             "(server-start) (switch-to-buffer \"x\"))")
                                  .arg(socket);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(program, {QStringLiteral("-Q"), QStringLiteral("--eval"), setup});
        return process.waitForStarted(5000);
    }

    // Runs a form in the editor through its server; false while the server
    // does not answer or the form fails.
    bool eval(const QString &form) const
    {
        return output(
                   QStringLiteral("emacsclient"),
                   {QStringLiteral("--socket-name=") + socket + QStringLiteral("/vx"), QStringLiteral("--eval"), form},
                   5000)
            .has_value();
    }

    // Whether its frame has the keyboard focus (keys typed before go elsewhere).
    bool focused() const { return eval(QStringLiteral("(or (eq (frame-focus-state) t) (error \"unfocused\"))")); }

    // The buffer's text as the editor holds it (written out in UTF-8 by the
    // editor itself); none while its server does not answer.
    std::optional<QString> text() const
    {
        QFile::remove(out);
        if (!eval(QStringLiteral("(let ((coding-system-for-write 'utf-8-unix)) "
                                 "(with-current-buffer \"x\" (write-region nil nil \"%1\" nil 0)))")
                      .arg(out)))
            return std::nullopt;
        QFile f(out);
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return QString::fromUtf8(f.readAll());
    }

    ~PrivateEmacs()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace

class EditorsOffBusOnDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void threeTakesIntoEmacs_data()
    {
        QTest::addColumn<QString>("program");
        // Its window's class is the program's name: "Emacs-gtk".
        QTest::newRow("emacs-gtk, as Debian names the GTK build") << "emacs-gtk";
        // The same build through the alternatives' link: "Emacs".
        QTest::newRow("emacs, the alternatives' name") << "emacs";
    }
    void threeTakesIntoEmacs()
    {
        QFETCH(QString, program);
        if (!ready())
            QSKIP("needs scripts/with-desktop --mic (Xvfb, openbox, xdotool, a virtual microphone)");
        if (QStandardPaths::findExecutable(program).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("emacsclient")).isEmpty()
            || !QFileInfo(QStandardPaths::findExecutable(program)).canonicalFilePath().endsWith(QLatin1String("-gtk")))
            QSKIP("needs emacs-gtk, the link emacs leading to it (scripts/setup)");
        QTemporaryDir dir;
        const QStringList samples = speakTakes(dir);
        QCOMPARE(samples.size(), kTakes.size());

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), kStepMs),
                 qPrintable(app.log()));

        PrivateEmacs emacs;
        QVERIFY(emacs.start(program, dir));
        QVERIFY2(QTest::qWaitFor([&] { return desktop::activeWindowPid() == emacs.process.processId(); }, kStepMs),
                 qPrintable(desktop::describeActiveWindow()));
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(emacs.socket + QStringLiteral("/vx")); }, kStepMs),
                 "the editor's server never started");
        QVERIFY2(QTest::qWaitFor([&] { return emacs.focused(); }, kStepMs), "the editor's frame never took the keys");
        std::optional<QString> landed;
        QVERIFY2(QTest::qWaitFor([&] { return (landed = emacs.text()) == QString(); }, kStepMs),
                 qPrintable(QStringLiteral("the buffer holds \"%1\" before typing").arg(landed.value_or("(none)"))));

        desktop::run(QStringLiteral("xdotool"), {"type", "--delay", "40", kTyped});
        QVERIFY2(QTest::qWaitFor([&] { return (landed = emacs.text()) == kTyped; }, kStepMs),
                 qPrintable(QStringLiteral("the buffer holds \"%1\" after typing").arg(landed.value_or("(none)"))));

        xtest::Keyboard keys;
        QVERIFY(keys.isValid());
        const QString outcome = QStringLiteral("[DictationPasteController] method=");
        for (int i = 0; i < kTakes.size(); ++i) {
            app.service().state().scriptTranscription(kTakes[i]);
            const qsizetype done = app.log().count(outcome);
            QVERIFY2(dictateOnce(app, keys, samples[i]), qPrintable(app.log()));
            const QString expected = (QStringList{kTyped} + kTakes.mid(0, i + 1)).join(QLatin1Char(' '));
            // The insertion has finished, then the buffer holds exactly the
            // text so far.
            QVERIFY2(QTest::qWaitFor([&] { return app.log().count(outcome) > done; }, kStepMs),
                     qPrintable(QStringLiteral("waited for the take's outcome\n") + app.log()));
            QVERIFY2(QTest::qWaitFor([&] { return (landed = emacs.text()) == expected; }, kStepMs),
                     qPrintable(QStringLiteral("landed \"%1\", expected \"%2\"\n%3")
                                    .arg(landed.value_or("(none)"), expected, app.log())));
        }
        // Typed, each take by that path alone, never left on the clipboard.
        const QString log = app.log();
        QVERIFY2(log.count(QStringLiteral("method=typed_keys ")) == kTakes.size(), qPrintable(log));
        QVERIFY2(log.count(outcome) == kTakes.size(), qPrintable(log));
        app.stop();
    }
};

VANTORIX_TEST(EditorsOffBusOnDesktop)
#include "tst_EditorsOffBusOnDesktop.moc"
