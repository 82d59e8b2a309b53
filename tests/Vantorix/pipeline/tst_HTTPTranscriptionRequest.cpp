#include "support/TestRunner.h"

#include "pipeline/HTTPTranscriptionRequest.h"

#include <QRegularExpression>
#include <QTest>

namespace {
HTTPTranscriptionFields base()
{
    HTTPTranscriptionFields f;
    f.deviceId = "dev";
    f.requestId = "rid";
    f.model = "m";
    f.selectedLanguage = "de";
    f.selectedTranslationLanguage = "fr";
    f.dictationLanguages = {"de", "en"};
    f.activeApp = "Editor";
    f.takeField = QVariantMap{{"role", "AXTextArea"}};
    return f;
}
QStringList names(const QList<FormPart> &parts)
{
    QStringList n;
    for (const auto &p : parts)
        n << p.first;
    return n;
}
QString value(const QList<FormPart> &parts, const QString &name)
{
    for (const auto &p : parts)
        if (p.first == name)
            return p.second;
    return "<absent>";
}
}

class HTTPTranscriptionRequestTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timeout_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("timeout");
        QTest::newRow("30 s") << 30.0 << 60.0;
        QTest::newRow("90 s") << 90.0 << 63.0;
        QTest::newRow("600 s") << 600.0 << 114.0;
    }
    void timeout()
    {
        QFETCH(double, seconds);
        QFETCH(double, timeout);
        QCOMPARE(httpTranscriptionTimeoutSeconds(seconds), timeout);
    }

    void parts_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("first attempt") << 0 << QStringList{"device_id",  "request_id", "model",
                                                           "language",   "languages",  "keep_filler_words",
                                                           "active_app", "prompt",     "dictionary",
                                                           "field"};
        QTest::newRow("translation on, no pair")
            << 1
            << QStringList{"device_id", "request_id", "model", "language", "keep_filler_words", "active_app", "field"};
        QTest::newRow("take with a pair")
            << 2 << QStringList{"device_id", "request_id",        "model",      "language", "translate",
                                "languages", "keep_filler_words", "active_app", "field"};
        QTest::newRow("retry") << 3 << QStringList{"device_id", "request_id",        "model",      "language",
                                                   "languages", "keep_filler_words", "active_app", "attempt_number",
                                                   "is_retry",  "retry_trigger"};
        QTest::newRow("hedge of a first attempt")
            << 4 << QStringList{"device_id",      "request_id",        "model",        "language",
                                "languages",      "keep_filler_words", "active_app",   "field",
                                "attempt_number", "is_retry",          "retry_trigger"};
        QTest::newRow("no request id, empty trigger")
            << 5 << QStringList{"device_id",         "model",      "language",       "languages",
                                "keep_filler_words", "active_app", "attempt_number", "is_retry"};
    }
    void parts()
    {
        QFETCH(int, variant);
        QFETCH(QStringList, expected);
        HTTPTranscriptionFields f = base();
        switch (variant) {
        case 0:
            f.prompt = "p";
            f.dictionaryJSON = "[]";
            break;
        case 1:
            f.translationEnabled = true;
            break;
        case 2:
            f.translationEnabled = true;
            f.translation = TakeTranslation{"auto", "ja"};
            break;
        case 3:
            f.retryCount = 1;
            f.retryTrigger = "websocket_error";
            break;
        case 4:
            f.isHedge = true;
            break;
        case 5:
            f.requestId.clear();
            f.retryCount = 1;
            f.retryTrigger = QString();
            break;
        }
        const auto parts = transcriptionFormParts(f);
        QCOMPARE(names(parts), expected);
        switch (variant) {
        case 1:
            QCOMPARE(value(parts, "language"), QStringLiteral("fr"));
            break;
        case 2:
            QCOMPARE(value(parts, "language"), QStringLiteral("de"));
            QCOMPARE(value(parts, "translate"), QStringLiteral(R"({"from":"auto","to":"ja"})"));
            QCOMPARE(value(parts, "languages"), QStringLiteral("de,en"));
            break;
        case 3:
            QCOMPARE(value(parts, "attempt_number"), QStringLiteral("2"));
            QCOMPARE(value(parts, "retry_trigger"), QStringLiteral("websocket_error"));
            break;
        case 4:
            QCOMPARE(value(parts, "field"), QStringLiteral(R"({"role":"AXTextArea"})"));
            QCOMPARE(parts.last(), FormPart("retry_trigger", "hedge"));
            break;
        default:
            break;
        }
    }

    void framing()
    {
        MultipartFormBuilder form("B0");
        form.addText("device_id", "dév");
        form.addFile("audio_file", "audio.wav", "audio/wav", QByteArray("\x00\x01", 2));
        const QByteArray body = form.finish();
        const QByteArray expected = QByteArray("--B0\r\nContent-Disposition: form-data; name=\"device_id\"\r\n\r\n")
            + QString("dév").toUtf8()
            + "\r\n--B0\r\nContent-Disposition: form-data; name=\"audio_file\"; "
              "filename=\"audio.wav\"\r\nContent-Type: audio/wav\r\n\r\n"
            + QByteArray("\x00\x01", 2) + "\r\n--B0--\r\n";
        QCOMPARE(body, expected);
        QCOMPARE(form.contentType(), QByteArray("multipart/form-data; boundary=B0"));
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(newMultipartBoundary())
                    .hasMatch());
    }
};

VANTORIX_TEST(HTTPTranscriptionRequestTest)
#include "tst_HTTPTranscriptionRequest.moc"
