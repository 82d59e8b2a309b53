// The real program's read-aloud surfaces on a private desktop, reached the
// way a user reaches them: words selected with the mouse in another
// application's field offer "Read aloud" beside the pointer; pressing it
// reads them, the reader's bar shows and the spoken word is marked in the
// field (held on a word with the bar's Pause); an article open in Debian's
// chromium offers "Read article". Each is screenshotted as
// xwd -root reads the screen without a compositing manager, then with
// xcompmgr: neither may show a solid black block, and what shows without the
// manager must show with it.

#include "DesktopSession.h"
#include "ScreenComparison.h"
#include "WindowShape.h"

#include "support/FieldHelperProcess.h"
#include "support/TestRunner.h"

#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "devservice/speech/SpeechStandIn.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

namespace {

constexpr int kReadStepMs = 20000;

const QString kPassage = QStringLiteral(
    "The reader marks every word it speaks where the words stand in the field anyone "
    "can follow along while the voice keeps going from the first word to the last");

bool haveTools()
{
    return desktop::haveDesktop() && qEnvironmentVariable("VANTORIX_DESKTOP_MIC") == QLatin1String("1")
        && !QStandardPaths::findExecutable(QStringLiteral("xcompmgr")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xsetroot")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty();
}

QString windowNamed(const QString &pattern)
{
    QString found;
    (void)QTest::qWaitFor(
        [&] {
            found = desktop::visibleWindowsNamed(pattern).value(0);
            return !found.isEmpty();
        },
        kReadStepMs);
    return found;
}

} // namespace

#define VERIFY_SHOWN_AS_DRAWN(shots, surface)                                                                          \
    do {                                                                                                               \
        const QString stray = (shots).check(surface);                                                                  \
        QVERIFY2(stray.isEmpty(), qPrintable(stray));                                                                  \
    } while (false)

class ReadAloudSurfacesOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachShowsWhatItDraws()
    {
        if (!haveTools())
            QSKIP("needs scripts/with-desktop --mic, xcompmgr, xsetroot and xwd");
        desktop::run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2e8b57")});
        devservice::SpeechStandIn speech;
        QVERIFY(speech.start());
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        written->setBool(readersettings::kEnabled.name, true);
        QVERIFY(written->synchronize());
        AzureKeyStore(desktop::programKeyring()).saveKey(speech.validKeys.first());
        screencompare::CompositedShots shots;
        desktop::App app;
        QVERIFY(app.start({QStringLiteral("--local-speech"), speech.origin()}));
        const auto stop = qScopeGuard([&app] { app.stop(); });
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reader on, key Super+Alt+R (status 0)"), 30000),
                 qPrintable(app.log().right(3000)));
        LinuxAccessibility accessibility;
        QVERIFY(accessibility.waitForProbe(10000));

        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        QCOMPARE(helper.command("set line " + QUrl::toPercentEncoding(kPassage)), QByteArray("ok"));
        QCOMPARE(helper.command("activate"), QByteArray("ok"));
        QCOMPARE(helper.command("focus line"), QByteArray("ok"));
        const std::optional<FocusedElement> field = QCoro::waitFor(accessibility.focusedElement(helper.pid(), 2000));
        QVERIFY(field && field->element);
        const std::optional<QRectF> frame = QCoro::waitFor(accessibility.visibleArea(field->element));
        QVERIFY(frame);
        const QPoint at = frame->center().toPoint();

        // The offer, beside the pointer after a triple-click.
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("3"),
                      QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
        const QString offer = windowNamed(QStringLiteral("^Read aloud button$"));
        QVERIFY2(!offer.isEmpty(), qPrintable(app.log().right(3000)));
        VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the Read aloud offer"));
        {
            // The rounded pill alone: its window is shaped to what it draws,
            // so its corners show what lies behind (here the field under it).
            const QRect pill = desktop::windowGeometry(offer);
            const QRect local(QPoint(0, 0), pill.size());
            QRegion shape;
            // The outline is given once the window's first paints are over.
            const bool rounded = QTest::qWaitFor(
                [&] {
                    shape = desktop::boundingShape(offer);
                    return shape.contains(local.center()) && !shape.contains(local.topLeft())
                        && !shape.contains(local.topRight()) && !shape.contains(local.bottomLeft())
                        && !shape.contains(local.bottomRight());
                },
                5000);
            QVERIFY2(rounded,
                     qPrintable(QStringLiteral("the pill's window shows %1 of its %2 by %3 pixels")
                                    .arg(shape.boundingRect().width() * shape.boundingRect().height())
                                    .arg(pill.width())
                                    .arg(pill.height())));
            const QImage screen = desktop::screenshot();
            QVERIFY(!screen.isNull());
            // The reader's key at the pill's right end is dimmed: lighter
            // than the pill, never the words' full white.
            const QColor fill = screen.pixelColor(pill.left() + 5, pill.center().y());
            int ink = 0;
            int brightest = 0;
            for (int y = pill.top() + 4; y <= pill.bottom() - 4; ++y)
                for (int x = pill.right() - 12 - 16; x < pill.right() - 12; ++x) {
                    const int light = screen.pixelColor(x, y).lightness();
                    ink += light > fill.lightness() + 40 ? 1 : 0;
                    brightest = std::max(brightest, light);
                }
            QVERIFY2(ink > 4, qPrintable(QStringLiteral("%1 pixels of the key").arg(ink)));
            QVERIFY2(brightest < 240, qPrintable(QStringLiteral("the key reads as bright as %1").arg(brightest)));
        }

        // Pressed: the bar and the mark over the spoken word, held there.
        desktop::click(desktop::windowGeometry(offer).center());
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] mark on word 1 at"), kReadStepMs),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(!windowNamed(QStringLiteral("^Word highlight$")).isEmpty(), "no mark over the spoken word");
        // The bar's play control, at its left end, pauses: the mark rests.
        const QString bar = windowNamed(QStringLiteral("^Read aloud$"));
        QVERIFY2(!bar.isEmpty(), "no reader's bar");
        const QRect barFrame = desktop::windowGeometry(bar);
        desktop::click(QPoint(barFrame.left() + 20, barFrame.center().y()));
        const QString mark = windowNamed(QStringLiteral("^Word highlight$"));
        QVERIFY2(!mark.isEmpty(), "the mark went when reading paused");
        const QString marked = QStringLiteral("[ScreenReaderCenter] mark on word");
        // Words follow each other every 300 ms: a mark that stays put for
        // longer than two of them is at rest.
        int marks = int(app.log().count(marked));
        bool resting = false;
        for (int look = 0; look < 14 && !resting; ++look) {
            QTest::qWait(700);
            const int now = int(app.log().count(marked));
            resting = now == marks;
            marks = now;
        }
        QVERIFY2(resting, "the mark went on from word to word after the bar's play control was pressed");
        VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the spoken word's mark and the reader's bar"));
        QCOMPARE(app.log().count(marked), marks);
        QVERIFY2(desktop::isViewable(mark), "the mark went while it was screenshotted");
    }

    void theArticleOfferShowsWhatItDraws()
    {
        if (!haveTools() || !QFile::exists(QStringLiteral("/usr/bin/chromium")))
            QSKIP("needs scripts/with-desktop --mic, xcompmgr, xsetroot, xwd and chromium");
        desktop::run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("#2e8b57")});
        const std::unique_ptr<UserDefaults> written = desktop::programSettings();
        written->setBool(readersettings::kEnabled.name, true);
        QVERIFY(written->synchronize());
        QTemporaryDir pages;
        QVERIFY(pages.isValid());
        QFile page(pages.filePath(QStringLiteral("article.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        QString body;
        for (int paragraph = 0; paragraph < 8; ++paragraph)
            body += QStringLiteral("<p>") + kPassage + QStringLiteral(" ") + kPassage + QStringLiteral("</p>");
        page.write(QStringLiteral("<!doctype html><html><head><title>A long read</title></head><body><article>"
                                  "<h1>A long read</h1>%1</article></body></html>")
                       .arg(body)
                       .toUtf8());
        page.close();
        screencompare::CompositedShots shots;
        desktop::App app;
        QVERIFY(app.start());
        const auto stop = qScopeGuard([&app] { app.stop(); });
        QVERIFY2(app.waitForLog(QStringLiteral("[ScreenReaderCenter] reader on, key Super+Alt+R (status 0)"), 30000),
                 qPrintable(app.log().right(3000)));
        QProcess browser;
        browser.start(QStringLiteral("/usr/bin/chromium"),
                      {QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                       QStringLiteral("--force-renderer-accessibility"), QStringLiteral("--no-first-run"),
                       QStringLiteral("--user-data-dir=") + pages.filePath(QStringLiteral("profile")),
                       QUrl::fromLocalFile(page.fileName()).toString()});
        const auto end = qScopeGuard([&browser] {
            browser.terminate();
            if (!browser.waitForFinished(5000))
                browser.kill();
            browser.waitForFinished(2000);
        });
        QVERIFY(browser.waitForStarted(5000));
        QVERIFY2(app.waitForLog(QStringLiteral("[ArticleOffer] article offered"), 40000),
                 qPrintable(app.log().right(3000)));
        QVERIFY2(!windowNamed(QStringLiteral("^Read article$")).isEmpty(), "no Read article offer showed");
        VERIFY_SHOWN_AS_DRAWN(shots, QStringLiteral("the Read article offer"));
    }
};

VANTORIX_TEST(ReadAloudSurfacesOnDesktop)
#include "tst_ReadAloudSurfacesOnDesktop.moc"
