// A call recorded through the real program on the private desktop: a
// process named "zoom" records the microphone and plays the other side, the
// meeting detector's card offers "Record here", the Meetings page's banner
// shows the recording, the tray menu's "Stop Recording the Call (…)" ends
// it, the banner's "Try now" sends it again after a failed upload, and the
// file the stand-in's upload store received holds each side in its own
// channel. A program stopped by SIGTERM while it uploads sends the recording
// again at its next start. A meeting open in the browser in front (Debian's
// chromium, the user's default browser or, on a desktop where no default was
// ever chosen, as installed) brings the same card, whose "Start notes" sends
// the service's notetaker to that meeting.

#include "DesktopSession.h"

#include "support/TestAuthority.h"
#include "support/TestRunner.h"

#include "calls/MeetingDetector.h"
#include "calls/MeetingRecording.h"
#include "devservice/DevServiceState.h"
#include "platform/Paths.h"
#include "platform/audio/linux/AdtsAacWriter.h"
#include "platform/desktop/linux/LinuxAccessibility.h"

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSslServer>
#include <QSslSocket>
#include <QUuid>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include <sqlite3.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace {

bool runTool(const QString &program, const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

double windowDb(const std::vector<float> &s, size_t from, size_t n)
{
    double sum = 0;
    for (size_t i = from; i < from + n && i < s.size(); ++i)
        sum += double(s[i]) * s[i];
    return 10 * std::log10(sum / double(n) + 1e-12);
}

QString recordingsFolder()
{
    return QDir(Paths::applicationSupport()).filePath(QStringLiteral("MeetingRecordings"));
}

devservice::MeetingsData &servedRecordings(desktop::App &app)
{
    return app.service().state().data(app.userId()).meetings;
}

devservice::FailureRule uploadStoreRule(devservice::FailureAction action, int status = 500)
{
    devservice::FailureRule rule;
    rule.method = QStringLiteral("PUT");
    rule.path = QStringLiteral("/__uploads/meetings/*");
    rule.action = action;
    rule.status = status;
    rule.body = R"({"error":"The store is busy"})";
    return rule;
}

// The user's own browser profile ($XDG_CONFIG_HOME/chromium/Default) with
// the icon it keeps for one https page: a square of one colour.
bool writeBrowserFavicon(const QString &page, QColor color)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/chromium/Default");
    QDir().mkpath(folder);
    QImage square(32, 32, QImage::Format_ARGB32);
    square.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    square.save(&buffer, "PNG");
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(folder + QStringLiteral("/Favicons"));
    bool ok = sqlite3_open(file.constData(), &db) == SQLITE_OK
        && sqlite3_exec(db,
                        "CREATE TABLE favicons(id INTEGER PRIMARY KEY, url TEXT, icon_type INTEGER);"
                        "CREATE TABLE favicon_bitmaps(id INTEGER PRIMARY KEY, icon_id INTEGER, last_updated INTEGER, "
                        "image_data BLOB, width INTEGER, height INTEGER);"
                        "CREATE INDEX favicon_bitmaps_icon_id ON favicon_bitmaps(icon_id);"
                        "CREATE TABLE icon_mapping(id INTEGER PRIMARY KEY, page_url TEXT, icon_id INTEGER);"
                        "CREATE INDEX icon_mapping_page_url_idx ON icon_mapping(page_url);"
                        "INSERT INTO favicons(id, url, icon_type) VALUES(1, 'https://meet.google.com/favicon.ico', 1);",
                        nullptr, nullptr, nullptr)
            == SQLITE_OK;
    sqlite3_stmt *s = nullptr;
    ok = ok
        && sqlite3_prepare_v2(db,
                              "INSERT INTO favicon_bitmaps(icon_id, last_updated, image_data, width, height) "
                              "VALUES(1, 1, ?1, 32, 32);",
                              -1, &s, nullptr)
            == SQLITE_OK;
    sqlite3_bind_blob(s, 1, png.constData(), int(png.size()), SQLITE_TRANSIENT);
    ok = ok && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    s = nullptr;
    const QByteArray url = page.toUtf8();
    ok = ok
        && sqlite3_prepare_v2(db, "INSERT INTO icon_mapping(page_url, icon_id) VALUES(?1, 1);", -1, &s, nullptr)
            == SQLITE_OK;
    sqlite3_bind_text(s, 1, url.constData(), int(url.size()), SQLITE_TRANSIENT);
    ok = ok && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

// A meeting's web page: an HTTPS server on loopback that answers every GET
// with the same page, whatever host the browser believes it reached.
class MeetingPageServer : public QObject {
public:
    explicit MeetingPageServer(const QSslConfiguration &tls)
    {
        m_server.setSslConfiguration(tls);
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QStringList paths;

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        m_buffers.remove(socket);
        if (requestLine.size() > 1)
            paths << QString::fromLatin1(requestLine.at(1));
        const QByteArray page = "<!doctype html><html><head><title>Weekly sync</title></head><body>"
                                "<h1>Weekly sync</h1><p>Waiting for the others to join.</p>"
                                "<button>Join now</button></body></html>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                      + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
        socket->disconnectFromHost();
    }

    QSslServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// The words a card draws, each with its box on screen. The card's buttons
// are short words on filled shapes beside the message, which the layout
// analysis of a page takes for pictures: read as sparse text, at twice the size.
QList<std::pair<QString, QRect>> wordsOnCard(tesseract::TessBaseAPI &api, const QString &windowId)
{
    QList<std::pair<QString, QRect>> out;
    const QRect g = desktop::windowGeometry(windowId);
    const QImage screen = desktop::screenshot();
    if (g.isEmpty() || screen.isNull())
        return out;
    const QImage card = screen.copy(g)
                            .scaled(g.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB888);
    api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    api.SetImage(card.constBits(), card.width(), card.height(), 3, int(card.bytesPerLine()));
    api.SetSourceResolution(192);
    if (api.Recognize(nullptr) != 0)
        return out;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it)
        return out;
    do {
        const std::unique_ptr<char[]> word(it->GetUTF8Text(tesseract::RIL_WORD));
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (word && it->BoundingBox(tesseract::RIL_WORD, &x1, &y1, &x2, &y2))
            out.append({QString::fromUtf8(word.get()).trimmed(),
                        QRect(g.left() + x1 / 2, g.top() + y1 / 2, (x2 - x1) / 2, (y2 - y1) / 2)});
    } while (it->Next(tesseract::RIL_WORD));
    return out;
}

QString wordsJoined(const QList<std::pair<QString, QRect>> &words)
{
    QStringList texts;
    for (const auto &word : words)
        texts << word.first;
    return texts.join(QLatin1Char(' '));
}

// The middle of the first of two words that follow each other ("Start notes").
std::optional<QPoint> wordPair(const QList<std::pair<QString, QRect>> &words, const QString &first,
                               const QString &second)
{
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words.at(i).first.endsWith(first) && words.at(i + 1).first.startsWith(second))
            return words.at(i).second.united(words.at(i + 1).second).center();
    return std::nullopt;
}

} // namespace

class CallRecordingOnDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordHereKeepsBothSidesApart()
    {
        for (const char *tool : {"flite", "sox", "pactl", "pacat", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() || !desktop::haveDesktop())
                QSKIP("needs the private desktop with its sound server (scripts/with-desktop --mic)");
        QTemporaryDir dir;
        // The microphone hears a sink of its own; the call plays into "spk".
        // (A microphone is a source of its own, not a sink's monitor: the remap makes one.)
        QString sink, mic;
        QVERIFY(runTool("pactl", {"load-module", "module-null-sink", "sink_name=localvoice", "rate=48000"}, &sink));
        QVERIFY(runTool("pactl",
                        {"load-module", "module-remap-source", "master=localvoice.monitor", "source_name=localmic",
                         "channels=1", "rate=48000"},
                        &mic));
        QVERIFY(runTool("pactl", {"set-default-source", "localmic"}));
        auto unload = qScopeGuard([&] {
            runTool("pactl", {"set-default-source", "vmic"});
            runTool("pactl", {"unload-module", mic.trimmed()});
            runTool("pactl", {"unload-module", sink.trimmed()});
        });
        // Turns of 2.5 s: the other side, then the user, for a minute.
        QVERIFY(runTool("flite", {"-t", "this is the remote voice talking on the call", "-o", dir.filePath("r.wav")}));
        QVERIFY(runTool("flite", {"-t", "and this is the local voice answering here", "-o", dir.filePath("l.wav")}));
        QVERIFY(runTool("sox",
                        {dir.filePath("r.wav"), "-r", "48000", dir.filePath("remote.wav"), "trim", "0", "2.5", "pad",
                         "0", "2.5", "repeat", "12"}));
        QVERIFY(runTool("sox",
                        {dir.filePath("l.wav"), "-r", "48000", dir.filePath("local.wav"), "trim", "0", "2.5", "pad",
                         "2.5", "0", "repeat", "12"}));
        const QString zoom = dir.filePath("zoom");
        QVERIFY(QFile::copy(QStandardPaths::findExecutable("pacat"), zoom));
        QFile::setPermissions(zoom, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QDir(recordingsFolder()).removeRecursively();
        desktop::App app;
        // The first upload fails at the store: the recording waits on the banner.
        app.service().state().addFailure(uploadStoreRule(devservice::FailureAction::Respond, 503));
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000), qPrintable(app.log()));

        // The call application: on the microphone, and playing the other side.
        QProcess listening, talking, user;
        listening.start(zoom, {"--record", "--file-format=wav", "-d", "localmic", dir.filePath("heard.wav")});
        talking.start(zoom, {"--playback", "--file-format=wav", "-d", "spk", dir.filePath("remote.wav")});
        user.start("paplay", {"-d", "localvoice", dir.filePath("local.wav")});
        auto stopAll = qScopeGuard([&] {
            for (QProcess *p : {&listening, &talking, &user}) {
                p->kill();
                p->waitForFinished(3000);
            }
        });
        QVERIFY2(app.waitForLog(QStringLiteral("[MeetingDetector] Zoom call started"), 30000), qPrintable(app.log()));
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification")).isEmpty(),
                                 10000);
        // The card is drawn: its button is found by its text on screen.
        const QString card = desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification")).first();
        std::optional<QPoint> record;
        QString shownOnCard;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const auto lines = desktop::linesShownIn(card);
                         shownOnCard = desktop::joined(lines);
                         // Along the recognised line, as far as the words "Record here" are into it.
                         for (const auto &[text, where] : lines)
                             if (const qsizetype at = text.indexOf(QStringLiteral("Record")); at >= 0)
                                 record = QPoint(where.left()
                                                     + int(where.width() * (double(at) + 5.5) / double(text.size())),
                                                 where.center().y());
                         return record.has_value();
                     },
                     10000),
                 qPrintable(shownOnCard));
        QVERIFY2(shownOnCard.contains(QStringLiteral("Zoom call")), qPrintable(shownOnCard));
        desktop::click(*record);
        QVERIFY2(app.waitForLog(QStringLiteral("[CallRecorder] call sound on"), 15000), qPrintable(app.log()));
        // The card that follows it.
        QString shownAfter;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QString &window :
                              desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification"))) {
                             shownAfter = desktop::joined(desktop::linesShownIn(window));
                             if (shownAfter.contains(QStringLiteral("Let the others know")))
                                 return true;
                         }
                         return false;
                     },
                     10000),
                 qPrintable(shownAfter));
        QElapsedTimer turns;
        turns.start();
        // The Meetings page shows the recording in progress.
        QVERIFY2(desktop::openDesktopWindowFromTheTray(app), qPrintable(app.log()));
        LinuxAccessibility accessibility;
        const std::optional<QRect> meetings = desktop::controlNamed(accessibility, app.pid(),
                                                                    QStringLiteral("Meetings"));
        QVERIFY(meetings);
        desktop::click(meetings->center());
        QVERIFY2(desktop::waitForText(accessibility, app.pid(), QStringLiteral("Recording the Zoom call")),
                 qPrintable(app.log()));
        QVERIFY(desktop::textShown(accessibility, app.pid(),
                                   QStringLiteral("Vantorix doesn\u2019t tell the others the call is recorded. Let "
                                                  "them know.")));
        // Some turns of both sides.
        QTest::qWait(std::max<qint64>(0, 9000 - turns.elapsed()));
        QString shown;
        QVERIFY2(desktop::pressTrayItem(app, QStringLiteral("Stop Recording the Call"), shown), qPrintable(shown));
        QVERIFY2(shown.contains(QStringLiteral("Stop Recording the Call (00:")), qPrintable(shown));
        QVERIFY2(app.waitForLog(QStringLiteral("ended: "), 15000), qPrintable(app.log()));

        // The store refused it once: the banner shows why, and "Try now" sends it.
        QVERIFY2(desktop::waitForText(accessibility, app.pid(),
                                      QStringLiteral("The recording could not be uploaded (503).")),
                 qPrintable(app.log()));
        QVERIFY(!desktop::textShown(accessibility, app.pid(), QStringLiteral("Recording the Zoom call")));
        const QStringList kept = QDir(recordingsFolder()).entryList({QStringLiteral("*.aac")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString id = QFileInfo(kept.first()).completeBaseName();
        const std::optional<QRect> tryNow = desktop::controlNamed(accessibility, app.pid(), QStringLiteral("Try now"));
        QVERIFY(tryNow);
        desktop::click(tryNow->center());
        QTRY_VERIFY_WITH_TIMEOUT(servedRecordings(app).uploads.contains(id), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QDir(recordingsFolder()).filePath(kept.first())), 10000);
        QVERIFY2(desktop::waitForText(accessibility, app.pid(), QStringLiteral("Transcribing the recording.")),
                 qPrintable(app.log()));
        QVERIFY(!desktop::textShown(accessibility, app.pid(), QStringLiteral("Try now")));

        // What the store received holds each side in its own channel.
        QFile received(dir.filePath(QStringLiteral("received.aac")));
        QVERIFY(received.open(QIODevice::WriteOnly));
        received.write(servedRecordings(app).uploads.value(id));
        received.close();
        const DecodedAac decoded = decodeAdtsAacFile(received.fileName());
        QCOMPARE(decoded.channels, 2);
        // Half-second windows where one side is at least 20 dB above the other.
        int remote = 0, local = 0;
        for (size_t at = 0; at + 8000 <= decoded.left.size(); at += 8000) {
            const double me = windowDb(decoded.left, at, 8000), others = windowDb(decoded.right, at, 8000);
            remote += others - me >= 20 ? 1 : 0;
            local += me - others >= 20 ? 1 : 0;
        }
        qInfo("windows: %d of the other side, %d of the user", remote, local);
        QVERIFY(remote >= 3);
        QVERIFY(local >= 3);
        QVERIFY(!app.log().contains(QStringLiteral("call recording: not available")));
        QVERIFY(!app.log().contains(QStringLiteral("meetings: not available")));
        app.stop();
    }

    // A browser in front, on a meeting's page: the detector reads the
    // focused tab's address through the accessibility bus and offers notes
    // or a recording once; "Start notes" sends the notetaker to that
    // meeting. The browser is the user's chosen default, or one installed
    // on a desktop where none was ever chosen.
    void aMeetingTabInFrontOffersNotes_data()
    {
        QTest::addColumn<bool>("chosenDefault");
        QTest::addColumn<QString>("meeting"); // one per row: a meeting is offered once
        QTest::newRow("no default browser chosen") << false << "nod-efgh-ijk";
        QTest::newRow("the default browser") << true << "abc-defg-hij";
    }
    void aMeetingTabInFrontOffersNotes()
    {
        QFETCH(bool, chosenDefault);
        QFETCH(QString, meeting);
        for (const char *tool : {"chromium", "openssl", "xdg-settings", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty() || !desktop::haveDesktop())
                QSKIP("needs the private desktop, Debian's chromium, openssl and xdg-utils");
        const auto authority = testsupport::TestAuthority::make();
        QVERIFY2(authority, qPrintable(testsupport::TestAuthority::lastError()));
        MeetingPageServer site(authority->serverConfiguration(testsupport::TestAuthority::Server::Signed));
        QVERIFY(site.port() != 0);
        if (chosenDefault) {
            QString said;
            // The user made chromium the default browser, as a desktop's settings do.
            QVERIFY(runTool("xdg-settings", {"set", "default-web-browser", "chromium.desktop"}));
            QVERIFY(runTool("xdg-settings", {"get", "default-web-browser"}, &said));
            QCOMPARE(said.trimmed(), QStringLiteral("chromium.desktop"));
        } else {
            // No list of chosen applications anywhere: no handler of https
            // addresses is set.
            const QString chosen = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                + QStringLiteral("/mimeapps.list");
            QFile::remove(chosen);
            for (const QString &list :
                 QStandardPaths::locateAll(QStandardPaths::GenericConfigLocation, QStringLiteral("mimeapps.list"))
                     + QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, QStringLiteral("mimeapps.list"))
                     + QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation, QStringLiteral("defaults.list")))
                QVERIFY2(false, qPrintable(QStringLiteral("a list of chosen applications: ") + list));
        }

        // The user's browser profile keeps the meeting site's icon (a
        // magenta square): the card's badge is that icon, read from the
        // profile, with no request for it.
        const QColor siteColor(255, 0, 255);
        QVERIFY(writeBrowserFavicon(QStringLiteral("https://meet.google.com/landing"), siteColor));
        auto removeProfile = qScopeGuard([] {
            QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/chromium"))
                .removeRecursively();
        });

        desktop::App app;
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("[AppDelegate] Launch: meeting detector"), 30000),
                 qPrintable(app.log()));

        // The meeting's address leads to the page above; the certificate is the
        // test's own, so the browser is told to take it.
        QTemporaryDir profile;
        QProcess browser;
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        browser.start(QStringLiteral("chromium"),
                      {"--no-sandbox", "--user-data-dir=" + profile.path(), "--no-first-run",
                       "--no-default-browser-check", "--password-store=basic", "--disable-gpu",
                       "--force-renderer-accessibility", "--ignore-certificate-errors",
                       QStringLiteral("--host-resolver-rules=MAP meet.google.com 127.0.0.1:%1").arg(site.port()),
                       "--new-window", "https://meet.google.com/" + meeting});
        auto closeBrowser = qScopeGuard([&] {
            browser.terminate();
            if (!browser.waitForFinished(10000)) {
                browser.kill();
                browser.waitForFinished(3000);
            }
        });
        QVERIFY(browser.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(site.paths.contains("/" + meeting), 60000);
        QVERIFY2(app.waitForLog(QStringLiteral("[MeetingDetector] offering notes for a Google Meet call from a "
                                               "browser tab"),
                                45000),
                 qPrintable(app.log() + QStringLiteral("\nin front: ") + desktop::describeActiveWindow()));

        // The card asks, with both of its actions.
        QTRY_VERIFY_WITH_TIMEOUT(!desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification")).isEmpty(),
                                 10000);
        const QString card = desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification")).first();
        // The user's pointer rests on the card while reading it (a card under
        // the pointer stays).
        const QRect cardArea = desktop::windowGeometry(card);
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(cardArea.left() + cardArea.width() / 4),
                      QString::number(cardArea.center().y())});
        tesseract::TessBaseAPI recognizer;
        QCOMPARE(recognizer.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY), 0);
        recognizer.SetVariable("debug_file", "/dev/null");
        std::optional<QPoint> notes;
        QString shownOnCard;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const auto words = wordsOnCard(recognizer, card);
                         shownOnCard = wordsJoined(words);
                         notes = wordPair(words, QStringLiteral("Start"), QStringLiteral("notes"));
                         return notes && wordPair(words, QStringLiteral("Record"), QStringLiteral("here"));
                     },
                     10000),
                 qPrintable(shownOnCard));
        QVERIFY2(shownOnCard.contains(QStringLiteral("Google Meet call")), qPrintable(shownOnCard));
        // The site's badge on the browser's icon: about the badge's 10 by 10
        // inner square of the profile's magenta (nothing else on the card is
        // that colour).
        int badge = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage screen = desktop::screenshot();
                         badge = screen.isNull() ? 0 : desktop::pixelsOfColor(screen, cardArea, siteColor);
                         return badge >= 50;
                     },
                     5000),
                 qPrintable(QStringLiteral("%1 badge pixels").arg(badge)));
        QVERIFY2(badge <= 200, qPrintable(QStringLiteral("%1 badge pixels").arg(badge)));
        desktop::click(*notes);

        // The notetaker goes to the meeting of the tab.
        QTRY_COMPARE_WITH_TIMEOUT(app.service().state().requestsTo("POST", "/vantorix/meetings").size(), 1, 15000);
        QCOMPARE(app.service().state().requestsTo("POST", "/vantorix/meetings").first().json().value("meeting_url"),
                 QJsonValue("https://meet.google.com/" + meeting));
        QString shownAfter;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (const QString &window :
                              desktop::visibleWindowsNamed(QStringLiteral("Vantorix notification"))) {
                             shownAfter = desktop::joined(desktop::linesShownIn(window));
                             if (shownAfter.contains(QStringLiteral("Notetaker is joining")))
                                 return true;
                         }
                         return false;
                     },
                     15000),
                 qPrintable(shownAfter + QStringLiteral("\n") + app.log()));
        QVERIFY2(app.waitForLog(QStringLiteral("[MeetingDetector] notetaker sent to a Google Meet call")),
                 qPrintable(app.log()));

        // The tab stays in front: it is not asked about again (two more looks).
        const auto offers = [&app] {
            return app.log().count(QStringLiteral("[MeetingDetector] offering notes for a Google Meet call"));
        };
        QTest::qWait(int(2 * MeetingDetector::kTickMs + 1000));
        QCOMPARE(offers(), 1);
        QCOMPARE(app.service().state().requestsTo("POST", "/vantorix/meetings").size(), 1);
        QVERIFY(!app.log().contains(QStringLiteral("meeting detector: not available")));
        app.stop();
    }

    // SIGTERM while the store has not answered the upload: the recording and
    // its record stay, and the next start sends it whole.
    void anUploadCutBySigtermIsSentAtTheNextStart()
    {
        if (!desktop::haveDesktop())
            QSKIP("needs the private desktop (scripts/with-desktop)");
        QDir(recordingsFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(recordingsFolder()));
        MeetingRecording record;
        record.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        record.platform = QStringLiteral("zoom");
        record.startedAt = QStringLiteral("2026-01-05T09:00:00.000Z");
        record.endedAt = QStringLiteral("2026-01-05T09:20:00.000Z");
        record.durationSeconds = 1200;
        record.state = QStringLiteral("ready");
        record.owner = QStringLiteral("dee@example.com");
        const QString sidecar = QDir(recordingsFolder()).filePath(record.id + QStringLiteral(".json"));
        const QString audioPath = QDir(recordingsFolder()).filePath(record.id + QStringLiteral(".aac"));
        QFile json(sidecar);
        QVERIFY(json.open(QIODevice::WriteOnly));
        json.write(QJsonDocument(record.toJson()).toJson());
        json.close();
        QByteArray audio(256 * 1024, Qt::Uninitialized);
        for (char &c : audio)
            c = char(QRandomGenerator::global()->bounded(256));
        QFile file(audioPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(audio);
        file.close();

        desktop::App app;
        // The store takes the upload and never answers.
        devservice::FailureRule stall = uploadStoreRule(devservice::FailureAction::Stall);
        stall.times = -1;
        app.service().state().addFailure(stall);
        QVERIFY(app.start());
        QVERIFY2(app.waitForLog(QStringLiteral("✅ Vantorix successfully initialized!"), 30000), qPrintable(app.log()));
        const QString put = QStringLiteral("/__uploads/meetings/") + record.id;
        QTRY_COMPARE_WITH_TIMEOUT(app.service().state().requestsTo("PUT", put).size(), 1, 45000);
        app.stop();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QVERIFY(!servedRecordings(app).uploads.contains(record.id));
        QVERIFY(QFile::exists(audioPath));
        QVERIFY(json.open(QIODevice::ReadOnly));
        const auto stored = MeetingRecording::fromJson(QJsonDocument::fromJson(json.readAll()).object());
        json.close();
        QVERIFY(stored);
        QCOMPARE(stored->state, QStringLiteral("ready"));
        QVERIFY(stored->hasMeeting);

        // The next start sends it whole, and only then lets the files go.
        app.service().state().clearFailures();
        QVERIFY(app.start());
        QTRY_VERIFY_WITH_TIMEOUT(servedRecordings(app).uploads.contains(record.id), 45000);
        QCOMPARE(servedRecordings(app).uploads.value(record.id), audio);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(audioPath) && !QFile::exists(sidecar), 10000);
        const auto marked = app.service().state().requestsTo("POST", "/vantorix/meetings/" + record.id + "/uploaded");
        QCOMPARE(marked.size(), 1);
        QCOMPARE(marked.first().json().value("duration_seconds").toDouble(), 1200.0);
        // The meeting was made once (a request refused with a token read
        // during the launch's renewal is sent once more, and made nothing).
        const auto made = app.service().state().requestsTo("POST", "/vantorix/meetings/recordings");
        QCOMPARE(int(std::count_if(made.begin(), made.end(), [](const auto &r) { return r.status / 100 == 2; })), 1);
        app.stop();
    }
};

VANTORIX_TEST(CallRecordingOnDesktop)
#include "tst_CallRecordingOnDesktop.moc"
