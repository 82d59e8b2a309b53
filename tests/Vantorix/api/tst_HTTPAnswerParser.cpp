// Reading one HTTP/1 answer from a connection's bytes, in whatever pieces
// they arrive: the ways a body ends, answers cut short, and answers too large
// or malformed to read.
#include "api/HTTPAnswerParser.h"

#include "support/TestRunner.h"

#include <QTest>

using State = HTTPAnswerParser::State;

namespace {

// The answer fed in pieces of `piece` bytes (0: in one piece).
HTTPAnswerParser feedInPieces(const QByteArray &answer, int piece, HTTPAnswerParser::Limits limits = {})
{
    HTTPAnswerParser parser(limits);
    if (piece <= 0) {
        parser.feed(answer);
        return parser;
    }
    for (qsizetype at = 0; at < answer.size(); at += piece)
        parser.feed(QByteArrayView(answer).sliced(at, std::min<qsizetype>(piece, answer.size() - at)));
    return parser;
}

} // namespace

class HTTPAnswerParserTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("closed"); // the connection ends after the bytes
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("cutShort");

        const QByteArray json = R"({"text":"hello there"})";
        const QByteArray lengthHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + QByteArray::number(json.size()) + "\r\n\r\n";
        const int done = int(State::Done), failed = int(State::Failed), body = int(State::Body),
                  head = int(State::Head);

        QTest::newRow("content-length") << lengthHead + json << false << done << 200 << json << false;
        QTest::newRow("content-length, bytes after it ignored") << lengthHead + json + "HTTP/1.1 500 X\r\n\r\n"
                                                                << false << done << 200 << json << false;
        QTest::newRow("content-length 0") << QByteArray("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n")
                                          << false << done << 401 << QByteArray() << false;
        QTest::newRow("chunked, extensions and a trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "5;ext=1\r\n{\"tex\r\n11\r\nt\":\"hello there\"}\r\n0\r\nX-Trailer: 1\r\n\r\n")
            << false << done << 200 << json << false;
        QTest::newRow("chunked wins over a content-length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: Chunked\r\n\r\n"
                          "4\r\nabcd\r\n0\r\n\r\n")
            << false << done << 200 << QByteArray("abcd") << false;
        QTest::newRow("until close") << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n") + json << true
                                     << done << 200 << json << false;
        QTest::newRow("until close, still open")
            << QByteArray("HTTP/1.1 200 OK\r\n\r\n") + json << false << body << 200 << json << false;
        QTest::newRow("interim answer skipped")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\n") + lengthHead + json << false << done << 200 << json << false;
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << done << 204
                                    << QByteArray() << false;
        QTest::newRow("bare line feeds") << QByteArray("HTTP/1.0 503 Busy\nContent-Length: 2\n\nno") << false << done
                                         << 503 << QByteArray("no") << false;
        QTest::newRow("redirect is an answer")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: http://elsewhere/\r\nContent-Length: 0\r\n\r\n") << false
            << done << 302 << QByteArray() << false;

        // The connection ended early.
        QTest::newRow("truncated content-length")
            << lengthHead + json.left(5) << true << failed << 200 << QByteArray() << true;
        QTest::newRow("truncated chunked")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc") << true << failed << 200
            << QByteArray() << true;
        QTest::newRow("truncated head") << QByteArray("HTTP/1.1 200 OK\r\nContent-Le") << true << failed << 0
                                        << QByteArray() << true;
        QTest::newRow("nothing at all") << QByteArray() << true << failed << 0 << QByteArray() << true;
        QTest::newRow("head still coming")
            << QByteArray("HTTP/1.1 200 OK\r\n") << false << head << 0 << QByteArray() << false;

        // Not an answer that can be read.
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << false << failed << 0 << QByteArray()
                                  << false;
        QTest::newRow("status not a number")
            << QByteArray("HTTP/1.1 2x0 OK\r\n\r\n") << false << failed << 0 << QByteArray() << false;
        QTest::newRow("folded header line") << QByteArray("HTTP/1.1 200 OK\r\nX-A: 1\r\n  2\r\n\r\n") << false << failed
                                            << 200 << QByteArray() << false;
        QTest::newRow("lengths disagree")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc") << false << failed
            << 200 << QByteArray() << false;
        QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false
                                         << failed << 200 << QByteArray() << false;
        QTest::newRow("bad chunk size") << QByteArray(
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n")
                                        << false << failed << 200 << QByteArray() << false;
        QTest::newRow("chunk without its line end")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n0\r\n\r\n") << false
            << failed << 200 << QByteArray() << false;
        QTest::newRow("a coding that is not read")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nabc") << false << failed << 200
            << QByteArray() << false;
    }
    // Each answer whole, in pieces of 7 bytes and one byte at a time: the
    // outcome never depends on how the bytes arrive.
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, closed);
        QFETCH(int, state);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, cutShort);
        for (const int piece : {0, 7, 1}) {
            HTTPAnswerParser parser = feedInPieces(answer, piece);
            if (closed)
                parser.finish();
            QCOMPARE(int(parser.state()), state);
            QCOMPARE(parser.status(), status);
            QCOMPARE(parser.wasCutShort(), cutShort);
            QCOMPARE(parser.failure().isEmpty(), state != int(State::Failed));
            if (state == int(State::Done) || state == int(State::Body))
                QCOMPARE(parser.body(), body);
        }
    }

    void headerFields()
    {
        const HTTPAnswerParser parser = feedInPieces(
            "HTTP/1.1 200 OK\r\nX-Id: a\r\ncontent-type:  text/plain \r\nx-id: b\r\n"
            "Content-Length: 0\r\n\r\n",
            0);
        QVERIFY(parser.isDone());
        QCOMPARE(parser.reason(), QByteArray("OK"));
        QCOMPARE(parser.header("Content-Type"), QByteArray("text/plain"));
        QCOMPARE(parser.header("X-ID"), QByteArray("a, b"));
        QCOMPARE(parser.header("Missing"), QByteArray());
        QCOMPARE(parser.headers().size(), 4);
    }

    // A head or a body beyond its limit fails as soon as the limit is passed,
    // also when the end of the head never comes.
    void limits_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("piece");
        QTest::addColumn<QString>("failure");
        const QByteArray huge = "HTTP/1.1 200 OK\r\nX-Filler: " + QByteArray(600, 'x') + "\r\n\r\n";
        QTest::newRow("oversized header") << huge << 0 << "The answer's header is too large.";
        QTest::newRow("oversized header, no end in sight") << QByteArray("HTTP/1.1 200 OK\r\nX-Filler: ")
                + QByteArray(600, 'x') << 13 << "The answer's header is too large.";
        QTest::newRow("announced body too large")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 2000\r\n\r\n") << 0 << "The answer's body is too large.";
        QTest::newRow("huge length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n")
                                     << 0 << "The answer's body is too large.";
        QTest::newRow("chunks add up too large")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n200\r\n") + QByteArray(512, 'a')
                + "\r\n201\r\n"
            << 0 << "The answer's body is too large.";
        QTest::newRow("body until close too large") << QByteArray("HTTP/1.1 200 OK\r\n\r\n") + QByteArray(1500, 'a')
                                                    << 100 << "The answer's body is too large.";
        QByteArray flood;
        for (int i = 0; i < 9; ++i)
            flood += "HTTP/1.1 100 Continue\r\n\r\n";
        QTest::newRow("interim answers without end") << flood + "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
                                                     << 0 << "The answer holds too many interim answers.";
        QTest::newRow("interim answers without end, in pieces")
            << flood << 7 << "The answer holds too many interim answers.";
        QTest::newRow("endless trailer") << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n")
                + QByteArray("X: ") + QByteArray(300, 'y') + "\r\n" + QByteArray("Y: ") + QByteArray(300, 'y')
                + "\r\n" << 0 << "The answer's header is too large.";
    }
    void limits()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, piece);
        QFETCH(QString, failure);
        const HTTPAnswerParser parser = feedInPieces(answer, piece, {512, 1024});
        QVERIFY(parser.hasFailed());
        QCOMPARE(parser.failure(), failure);
        QVERIFY(parser.body().size() <= 1024);
    }
};

VANTORIX_TEST(HTTPAnswerParserTest)
#include "tst_HTTPAnswerParser.moc"
