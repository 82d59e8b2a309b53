// Names of applications and sites: their lookup keys, the keys a lookup tries,
// the site host and the placeholder's stable colour and letter.

#include "settings/core/AppNameKeys.h"
#include "support/TestRunner.h"

#include <QTest>

class AppNameKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lookupKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("two words") << "Google Chrome"
                                   << "googlechrome";
        QTest::newRow("hyphen") << "google-chrome"
                                << "googlechrome";
        QTest::newRow("dot and digits") << "Visual Studio Code 1.2"
                                        << "visualstudiocode12";
        QTest::newRow("zero-width and marks dropped") << QStringLiteral("\u200BSla\u200Dck\u200E") << "slack";
        QTest::newRow("spaces only") << "   "
                                     << "";
        QTest::newRow("zero-width only") << QStringLiteral("\u200B\uFEFF") << "";
        QTest::newRow("other scripts kept") << QStringLiteral("Télé Грамм") << QStringLiteral("téléграмм");
        QTest::newRow("combining mark kept") << QStringLiteral("e\u0301") << QStringLiteral("e\u0301");
    }
    void lookupKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QCOMPARE(appnamekeys::appLookupKey(name), key);
    }

    void placeholder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("hash");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("letter");
        QTest::newRow("empty") << "" << qint64(5381) << 5 << "?";
        QTest::newRow("spaces only") << "  " << qint64(5381) << 5 << "?";
        QTest::newRow("zero-width only") << QStringLiteral("\u200B") << qint64(5381) << 5 << "?";
        QTest::newRow("abc") << "abc" << qint64(193485963) << 3 << "A";
        QTest::newRow("case and punctuation share the key") << " A-b.C " << qint64(193485963) << 3 << "A";
        QTest::newRow("accented letter") << QStringLiteral("élan")
                                         << qint64(appnamekeys::djb2Hash(QStringLiteral("élan"))) << -1
                                         << QStringLiteral("É");
        QTest::newRow("decomposed letter whole")
            << QStringLiteral("e\u0301cole") << qint64(appnamekeys::djb2Hash(QStringLiteral("e\u0301cole"))) << -1
            << QStringLiteral("E\u0301");
    }
    void placeholder()
    {
        QFETCH(QString, name);
        QFETCH(qint64, hash);
        QFETCH(int, index);
        QFETCH(QString, letter);
        QCOMPARE(appnamekeys::djb2Hash(appnamekeys::appLookupKey(name)), hash);
        const int found = appnamekeys::placeholderIndex(name);
        QVERIFY(found >= 0 && found < 8);
        if (index >= 0)
            QCOMPARE(found, index);
        QCOMPARE(appnamekeys::placeholderLetter(name), letter);
    }

    void paletteColours()
    {
        QCOMPARE(appnamekeys::placeholderColor(QString()), QColor::fromRgbF(0.10f, 0.62f, 0.80f));
        QCOMPARE(appnamekeys::placeholderColor(QStringLiteral("abc")), QColor::fromRgbF(0.17f, 0.66f, 0.47f));
    }

    void hashWrapsInSixtyFourBits()
    {
        // A long key overflows many times; the arithmetic wraps instead of trapping.
        const QString longKey(200, QLatin1Char('z'));
        std::uint64_t expected = 5381;
        for (int i = 0; i < 200; ++i)
            expected = expected * 33u + 'z';
        QCOMPARE(appnamekeys::djb2Hash(longKey), std::int64_t(expected));
        const int index = appnamekeys::placeholderIndex(longKey);
        QVERIFY(index >= 0 && index < 8);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("one word") << "Slack" << QStringList{"slack"};
        QTest::newRow("alias") << "Chrome" << QStringList{"chrome", "googlechrome"};
        QTest::newRow("first word") << "Slack Beta" << QStringList{"slackbeta", "slack"};
        QTest::newRow("first word's alias")
            << "Code Insiders" << QStringList{"codeinsiders", "code", "visualstudiocode"};
        QTest::newRow("hyphen is one word") << "google-chrome" << QStringList{"googlechrome"};
        QTest::newRow("empty") << " " << QStringList{};
    }
    void candidates()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, keys);
        QCOMPARE(appnamekeys::lookupCandidates(name), keys);
    }

    void siteHosts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host"); // empty: none
        QTest::newRow("table") << "Slack"
                               << "slack.com";
        QTest::newRow("shared host") << "Google Mail"
                                     << "mail.google.com";
        QTest::newRow("alias") << "Teams"
                               << "teams.microsoft.com";
        QTest::newRow("typed host lower-cased") << "News.Example.ORG"
                                                << "news.example.org";
        QTest::newRow("three characters with a dot") << "a.b"
                                                     << "";
        QTest::newRow("space goes to the first word") << "Slack Beta"
                                                      << "slack.com";
        QTest::newRow("dotted name with a space") << "my.site beta"
                                                  << "";
        QTest::newRow("unknown single word") << "Nothing"
                                             << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("own site") << "Vantorix"
                                  << "vantorix.app";
    }
    void siteHosts()
    {
        QFETCH(QString, name);
        QFETCH(QString, host);
        const auto found = appnamekeys::siteHost(name);
        QCOMPARE(found.value_or(QString()), host);
    }
};

VANTORIX_TEST(AppNameKeysTest)
#include "tst_AppNameKeys.moc"
