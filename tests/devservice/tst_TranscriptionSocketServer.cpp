// The stand-in recognises speech away from its own thread, several takes at
// once: while every worker is busy, the socket greets connections and
// acknowledges starts and the service answers other requests while an upload
// waits for its text; once the workers are free the takes are heard side by
// side, each answer the recogniser's text for its own take, and the upload is
// heard the same.

#include "devservice/DevService.h"
#include "devservice/Wav.h"
#include "devservice/transcription/SpeechRecognizer.h"
#include "devservice/transcription/TranscriptionSocket.h"

#include "support/TestRunner.h"
#include "support/WordEdits.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QWebSocket>

namespace {

// The stand-in's transcription socket.
QUrl socketUrl(const devservice::DevService &service)
{
    QUrl url = service.apiBaseUrl();
    url.setScheme(QStringLiteral("ws"));
    url.setPath(QStringLiteral("/vantorix"));
    return url;
}

// Spoken text as 16 kHz mono 16-bit samples (flite, then sox); empty when a
// tool is missing.
QByteArray spoken(const QString &text)
{
    QTemporaryDir dir;
    if (QStandardPaths::findExecutable(QStringLiteral("flite")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty() || !dir.isValid())
        return {};
    const QString wav = dir.filePath(QStringLiteral("say.wav"));
    const QString raw = dir.filePath(QStringLiteral("say.raw"));
    QProcess flite;
    flite.start(
        QStringLiteral("flite"),
        {QStringLiteral("-voice"), QStringLiteral("kal16"), QStringLiteral("-t"), text, QStringLiteral("-o"), wav});
    QProcess sox;
    if (!flite.waitForFinished(30000) || flite.exitCode() != 0)
        return {};
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-R"), wav, QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-e"),
               QStringLiteral("signed"), QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-c"),
               QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("16000"), raw, QStringLiteral("pad"),
               QStringLiteral("0.3"), QStringLiteral("0.5")});
    if (!sox.waitForFinished(30000) || sox.exitCode() != 0)
        return {};
    QFile f(raw);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// "POST /vantorix/transcribe" with the samples as a WAV file.
QNetworkRequest uploadRequest(QUrl base, const QString &token)
{
    base.setPath(QStringLiteral("/vantorix/transcribe"));
    QNetworkRequest request(base);
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}
std::unique_ptr<QHttpMultiPart> uploadMultiPart(const QByteArray &pcm16le, const QByteArray &requestId = {})
{
    auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    if (!requestId.isEmpty()) {
        QHttpPart id;
        id.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral(R"(form-data; name="request_id")"));
        id.setBody(requestId);
        form->append(id);
    }
    QHttpPart audio;
    audio.setHeader(QNetworkRequest::ContentDispositionHeader,
                    QStringLiteral(R"(form-data; name="audio_file"; filename="take.wav")"));
    audio.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("audio/wav"));
    audio.setBody(devservice::wavFile(pcm16le, 16000));
    QHttpPart device;
    device.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral(R"(form-data; name="device_id")"));
    device.setBody("device-1");
    form->append(audio);
    form->append(device);
    return form;
}

// One client connection and what it heard, with a shared record of the
// order in which the answers of all connections arrived.
struct Client {
    QWebSocket socket;
    QList<QJsonObject> heard;

    Client(const QUrl &url, const QString &token, QStringList *answers)
    {
        QNetworkRequest upgrade(url);
        upgrade.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this, answers](const QString &text) {
            const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
            heard << message;
            if (message.value(QStringLiteral("type")).toString() == QLatin1String("transcription"))
                *answers << message.value(QStringLiteral("request_id")).toString();
        });
        socket.open(upgrade);
    }
    bool heardType(const QString &type) const
    {
        for (const QJsonObject &m : heard)
            if (m.value(QStringLiteral("type")).toString() == type)
                return true;
        return false;
    }
    QString answer() const
    {
        for (const QJsonObject &m : heard)
            if (m.value(QStringLiteral("type")).toString() == QLatin1String("transcription"))
                return m.value(QStringLiteral("text")).toString();
        return {};
    }
    void send(const QString &type, const QString &requestId = {})
    {
        QJsonObject o{{QStringLiteral("type"), type}};
        if (!requestId.isEmpty())
            o.insert(QStringLiteral("request_id"), requestId);
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
    }
    void sendAudio(const QByteArray &pcm)
    {
        for (qsizetype at = 0; at < pcm.size(); at += 3200)
            socket.sendBinaryMessage(pcm.mid(at, 3200));
    }
};

} // namespace

class TranscriptionSocketServerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A take heard over the socket joins the user's history, as an upload does, with
    // the start's model and application and its sound.
    void socketTakeJoinsTheHistory()
    {
        devservice::DevService service({0, 0, true});
        devservice::TranscriptionSocketServer::install(service);
        QVERIFY(service.start());
        const devservice::Session session = service.signIn(QStringLiteral("ren@example.com"),
                                                           QStringLiteral("device-1"));
        const QUrl url = socketUrl(service);
        QStringList answers;
        Client a(url, session.token, &answers);
        QTRY_VERIFY(a.heardType(QStringLiteral("connected")));
        a.socket.sendTextMessage(
            QStringLiteral(R"({"type":"start","model":"gpt-transcribe","language":"en","active_app":"Mousepad"})"));
        QTRY_VERIFY(a.heardType(QStringLiteral("recording_started")));
        QVERIFY(service.state().data(session.userId).transcriptions.isEmpty());
        a.sendAudio(QByteArray(32000, '\0'));
        a.send(QStringLiteral("stop"), QStringLiteral("r1"));
        QTRY_COMPARE(answers, QStringList{"r1"});

        const QList<QJsonObject> history = service.state().data(session.userId).transcriptions;
        QCOMPARE(history.size(), 1);
        const QJsonObject item = history.first();
        QCOMPARE(item.value(QStringLiteral("result")).toString(), a.answer());
        QCOMPARE(item.value(QStringLiteral("word_count")).toInteger(),
                 a.answer().split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
        QCOMPARE(item.value(QStringLiteral("model")).toString(), QStringLiteral("gpt-transcribe"));
        QCOMPARE(item.value(QStringLiteral("active_app")).toString(), QStringLiteral("Mousepad"));
        QCOMPARE(item.value(QStringLiteral("duration")).toDouble(), 1.0);
        QVERIFY(!service.state().data(session.userId).transcriptionAudio.value(item.value("id").toString()).isEmpty());
    }

    // Every take is kept once for the account its connection signed in as:
    // after that token was renewed (the old token is gone), and when the
    // same take (one request id) also came over HTTP, before or after. Takes
    // without an id are each kept.
    void eachTakeIsKeptOnce_data()
    {
        QTest::addColumn<QStringList>("ways"); // in order: "socket" or "http", each with its request id after ':'
        QTest::addColumn<int>("kept");
        QTest::newRow("socket after a renewal") << QStringList{"socket:r1"} << 1;
        QTest::newRow("socket, then the same take over HTTP") << QStringList{"socket:r1", "http:r1"} << 1;
        QTest::newRow("HTTP, then the same take over the socket") << QStringList{"http:r1", "socket:r1"} << 1;
        QTest::newRow("a take and its hedge") << QStringList{"http:r1", "http:r1"} << 1;
        QTest::newRow("two takes") << QStringList{"socket:r1", "http:r2", "socket:r3"} << 3;
        QTest::newRow("uploads without an id") << QStringList{"http:", "http:"} << 2;
    }
    void eachTakeIsKeptOnce()
    {
        QFETCH(QStringList, ways);
        QFETCH(int, kept);
        devservice::DevService service({0, 0, true});
        devservice::TranscriptionSocketServer::install(service);
        QVERIFY(service.start());
        const devservice::Session first = service.signIn(QStringLiteral("ren@example.com"), QStringLiteral("device-1"));
        const QUrl url = socketUrl(service);
        QStringList answers;
        Client a(url, first.token, &answers);
        QTRY_VERIFY(a.heardType(QStringLiteral("connected")));
        // The token the connection opened with is renewed: it no longer signs anything in.
        const std::optional<devservice::Session> renewed = service.state().renew("Bearer " + first.token.toUtf8(),
                                                                                 QStringLiteral("device-1"));
        QVERIFY(renewed);
        QVERIFY(!service.state().authorize("Bearer " + first.token.toUtf8()));

        QNetworkAccessManager network;
        int socketTakes = 0;
        for (const QString &way : ways) {
            const QString id = way.section(QLatin1Char(':'), 1);
            if (way.startsWith(QLatin1String("socket"))) {
                a.socket.sendTextMessage(QStringLiteral(R"({"type":"start","model":"gpt-transcribe"})"));
                QTRY_COMPARE(a.heard.last().value(QStringLiteral("type")).toString(),
                             QStringLiteral("recording_started"));
                a.sendAudio(QByteArray(32000, '\0'));
                a.send(QStringLiteral("stop"), id);
                ++socketTakes;
                QTRY_COMPARE(answers.size(), socketTakes);
            } else {
                QHttpMultiPart *form = uploadMultiPart(QByteArray(32000, '\0'), id.toUtf8()).release();
                QNetworkReply *reply = network.post(uploadRequest(service.apiBaseUrl(), renewed->token), form);
                form->setParent(reply);
                QTRY_VERIFY(reply->isFinished());
                QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
                reply->deleteLater();
            }
        }
        QCOMPARE(service.state().data(first.userId).transcriptions.size(), kept);
    }

    void recognitionLeavesTheSocketFree()
    {
        QString why;
        if (!devservice::SpeechRecognizer().isAvailable(&why))
            QSKIP(qPrintable(why));
        const QString firstSentence = QStringLiteral("please buy milk and call the dentist");
        const QString secondSentence = QStringLiteral("the weather is nice today");
        const QByteArray first = spoken(firstSentence);
        const QByteArray second = spoken(secondSentence);
        if (first.isEmpty() || second.isEmpty())
            QSKIP("flite and sox make the spoken takes");
        // The recogniser's text for a take: its sentence, give or take a word
        // or two (each decoder adapts to the takes it heard before, so one
        // that heard another take may split or change a word).
        const auto heardAs = [](const QString &text, const QString &sentence) {
            return testsupport::wordEdits(testsupport::wordsOf(text), testsupport::wordsOf(sentence)) <= 2;
        };

        devservice::DevService service({0, 0, true});
        auto *server = devservice::TranscriptionSocketServer::install(service);
        server->transcriber = devservice::TranscriptionSocketServer::Transcriber::Recognize;
        QVERIFY(service.start());
        const QString token = service.signIn(QStringLiteral("ren@example.com"), QStringLiteral("device-1")).token;
        const QUrl url = socketUrl(service);

        // The workers are held busy: no recognition can finish (and they are
        // let go however the test ends, before the service waits for them).
        QSemaphore held;
        const int workers = server->recognitionPool().maxThreadCount();
        QVERIFY(workers >= 2);
        for (int i = 0; i < workers; ++i)
            server->recognitionPool().start([&held] { held.acquire(); });
        const auto letGo = qScopeGuard([&held, workers] { held.release(workers); });

        QStringList answers;
        Client a(url, token, &answers);
        QTRY_VERIFY(a.heardType(QStringLiteral("connected")));
        a.send(QStringLiteral("start"));
        QTRY_VERIFY(a.heardType(QStringLiteral("recording_started")));
        a.sendAudio(first);
        a.send(QStringLiteral("stop"), QStringLiteral("r1"));
        QTRY_COMPARE(server->takes().size(), 1);
        QTRY_VERIFY(!server->takes().first().stop.isEmpty());

        // Meanwhile a second connection is greeted and its take goes on.
        Client b(url, token, &answers);
        QTRY_VERIFY(b.heardType(QStringLiteral("connected")));
        b.send(QStringLiteral("start"));
        QTRY_VERIFY(b.heardType(QStringLiteral("recording_started")));
        b.sendAudio(second);
        b.send(QStringLiteral("stop"), QStringLiteral("r2"));
        QTRY_VERIFY(server->takes().size() == 2 && !server->takes().at(1).stop.isEmpty());
        QVERIFY(answers.isEmpty());
        QVERIFY(!server->takes().first().answered);

        // An upload of the first take waits for a worker too, and the
        // service goes on answering meanwhile.
        QNetworkAccessManager http;
        QHttpMultiPart *form = uploadMultiPart(first).release();
        QNetworkReply *upload = http.post(uploadRequest(service.apiBaseUrl(), token), form);
        form->setParent(upload);
        QUrl models = service.apiBaseUrl();
        models.setPath(QStringLiteral("/vantorix/models"));
        QNetworkReply *other = http.get(QNetworkRequest(models));
        QTRY_VERIFY_WITH_TIMEOUT(other->isFinished(), 10000);
        QCOMPARE(other->error(), QNetworkReply::NoError);
        QVERIFY(!upload->isFinished());
        QVERIFY(answers.isEmpty());

        // Released: the three takes are heard side by side.
        held.release(workers);
        QTRY_VERIFY_WITH_TIMEOUT(upload->isFinished(), 120000);
        QCOMPARE(upload->error(), QNetworkReply::NoError);
        const QString uploaded =
            QJsonDocument::fromJson(upload->readAll()).object().value(QStringLiteral("text")).toString();
        QVERIFY2(heardAs(uploaded, firstSentence), qPrintable(uploaded));
        QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 2, 120000);
        answers.sort();
        QCOMPARE(answers, (QStringList{"r1", "r2"}));
        QVERIFY2(heardAs(a.answer(), firstSentence), qPrintable(a.answer()));
        QVERIFY2(heardAs(b.answer(), secondSentence), qPrintable(b.answer()));
        QVERIFY2(server->recognizer().decoders() >= 2, qPrintable(QString::number(server->recognizer().decoders())));
        QCOMPARE(server->takes().at(0).answer, a.answer());
        QVERIFY(server->takes().at(1).answered);
    }
};

VANTORIX_TEST(TranscriptionSocketServerTest)
#include "tst_TranscriptionSocketServer.moc"
