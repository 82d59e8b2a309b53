#include "support/TestRunner.h"

#include "calls/MeetingLink.h"

#include <QTest>

class MeetingLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detect_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // empty: no link
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("key");
        const QString meet = QStringLiteral("https://meet.google.com/abc-defg-hij");
        QTest::newRow("meet plain") << meet << meet << "google_meet"
                                    << "google_meet:abc-defg-hij";
        QTest::newRow("meet no scheme, capitals, meet/, query, fragment")
            << "  MEET.GOOGLE.COM/meet/ABC-DEFG-HIJ?authuser=1#x " << meet << "google_meet"
            << "google_meet:abc-defg-hij";
        QTest::newRow("zoom subdomain, pwd kept, others dropped")
            << "https://Acme.Zoom.us/j/123456789?pwd=s3cr%20t&uname=x"
            << "https://acme.zoom.us/j/123456789?pwd=s3cr t"
            << "zoom"
            << "zoom:123456789";
        QTest::newRow("zoom empty pwd") << "https://zoom.us/j/987654321?pwd="
                                        << "https://zoom.us/j/987654321"
                                        << "zoom"
                                        << "zoom:987654321";
        QTest::newRow("zoom web client") << "https://app.zoom.us/wc/123456789/join?fromPWA=1"
                                         << "https://zoom.us/j/123456789"
                                         << "zoom"
                                         << "zoom:123456789";
        QTest::newRow("zoom web client join/") << "https://zoom.us/wc/join/123456789012"
                                               << "https://zoom.us/j/123456789012"
                                               << "zoom"
                                               << "zoom:123456789012";
        QTest::newRow("zoom web client of 8 digits is no web client") << "https://zoom.us/wc/12345678/join"
                                                                      << ""
                                                                      << ""
                                                                      << "";
        QTest::newRow("zoom personal") << "https://zoom.us/my/JaneRoom"
                                       << "https://zoom.us/my/JaneRoom"
                                       << "zoom"
                                       << "zoom:my:janeroom";
        QTest::newRow("zoom single piece") << "https://zoom.us/j/?pwd=x"
                                           << ""
                                           << ""
                                           << "";
        QTest::newRow("teams keeps its text")
            << "https://teams.microsoft.com/l/meetup-join/19%3Ameeting_AbC%40thread.v2/0"
            << "https://teams.microsoft.com/l/meetup-join/19%3Ameeting_AbC%40thread.v2/0"
            << "teams"
            << "teams:teams.microsoft.com/l/meetup-join/19:meeting_abc@thread.v2/0";
        QTest::newRow("webex") << "http://acme.webex.com/meet/jane"
                               << "https://acme.webex.com/meet/jane"
                               << "webex"
                               << "webex:acme.webex.com/meet/jane";
        QTest::newRow("goto") << "https://meet.goto.com/123456789"
                              << "https://meet.goto.com/123456789"
                              << "goto"
                              << "goto:meet.goto.com/123456789";
        QTest::newRow("another scheme") << "ftp://zoom.us/j/123456789"
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("space inside") << "join https://zoom.us/j/123456789"
                                      << ""
                                      << ""
                                      << "";
        QTest::newRow("link inside another link's query") << "https://example.com/?u=https://zoom.us/j/123456789"
                                                          << ""
                                                          << ""
                                                          << "";
        QTest::newRow("too long") << "https://zoom.us/j/1" + QString(2000, QLatin1Char('1')) << ""
                                  << ""
                                  << "";
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "";
    }
    void detect()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(QString, platform);
        QFETCH(QString, key);
        const auto link = MeetingLink::detect(text);
        if (url.isEmpty()) {
            QVERIFY2(!link, qPrintable(link ? link->url : QString()));
            return;
        }
        QVERIFY(link);
        QCOMPARE(link->url, url);
        QCOMPARE(link->platform, platform);
        QCOMPARE(link->key, key);
    }

    void noTextIsNoLink() { QVERIFY(!MeetingLink::detect(std::nullopt)); }

    void platformNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::newRow("meet") << "google_meet"
                              << "Google Meet";
        QTest::newRow("goto") << "goto"
                              << "GoTo";
        QTest::newRow("unknown") << "other"
                                 << "Video";
    }
    void platformNames()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QCOMPARE(MeetingLink::platformName(code), name);
    }
};

VANTORIX_TEST(MeetingLinkTest)
#include "tst_MeetingLink.moc"
