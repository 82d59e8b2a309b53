// The voice catalogue (stored ids, titles, voices of a language) and the
// reading speeds (steps, wrapping, labels).

#include "Lectorine/engine/MicrosoftVoices.h"
#include "Lectorine/engine/ReaderShortcut.h"
#include "Lectorine/engine/ReaderSpeed.h"
#include "Lectorine/engine/ReaderVoice.h"

#include "support/TestRunner.h"

#include <QTest>

class ReaderVoicesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name"); // empty: no voice
        QTest::newRow("catalogue voice") << QStringLiteral("ms:en-US-AvaNeural") << QStringLiteral("en-US-AvaNeural");
        QTest::newRow("bare name") << QStringLiteral("en-US-AvaNeural") << QString();
        QTest::newRow("not in the catalogue") << QStringLiteral("ms:xx-XX-TestNeural") << QString();
        QTest::newRow("prefix in capitals") << QStringLiteral("MS:en-US-AvaNeural") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void storedIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        const std::optional<ReaderVoice> v = ReaderVoice::fromId(id);
        QCOMPARE(v ? v->name() : QString(), name);
    }

    void everyVoiceRoundTrips()
    {
        QCOMPARE(microsoftvoices::names().size(), 16);
        for (const QString &name : microsoftvoices::names()) {
            const ReaderVoice v = *ReaderVoice::named(name);
            QCOMPARE(ReaderVoice::fromId(v.id()), std::optional<ReaderVoice>(v));
            QCOMPARE(v.language(), name.left(2));
        }
    }

    void titles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("locale");
        QTest::newRow("Ava") << QStringLiteral("en-US-AvaNeural") << QStringLiteral("Ava · English (US)")
                             << QStringLiteral("en-US");
        QTest::newRow("Sonia") << QStringLiteral("en-GB-SoniaNeural") << QStringLiteral("Sonia · English (UK)")
                               << QStringLiteral("en-GB");
        QTest::newRow("Greek person") << QStringLiteral("el-GR-AthinaNeural") << QStringLiteral("Αθηνά · Greek")
                                      << QStringLiteral("el-GR");
        QTest::newRow("unknown locale") << QStringLiteral("pt-BR-FranciscaNeural")
                                        << QStringLiteral("Francisca · pt-BR") << QStringLiteral("pt-BR");
    }
    void titles()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, locale);
        QCOMPARE(microsoftvoices::title(name), title);
        QCOMPARE(microsoftvoices::locale(name), locale);
    }

    void voicesOfALanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::newRow("en") << QStringLiteral("en") << 6 << QStringLiteral("en-US-AvaNeural");
        QTest::newRow("it") << QStringLiteral("it") << 2 << QStringLiteral("it-IT-ElsaNeural");
        QTest::newRow("pt") << QStringLiteral("pt") << 0 << QString();
    }
    void voicesOfALanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, count);
        QFETCH(QString, first);
        QCOMPARE(microsoftvoices::voices(language).size(), count);
        QCOMPARE(microsoftvoices::firstVoice(language).value_or(QString()), first);
    }

    void speeds_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<bool>("up");
        QTest::addColumn<double>("stepped");
        QTest::addColumn<double>("cycled");
        QTest::newRow("1.1 up") << 1.1 << true << 1.25 << 1.25;
        QTest::newRow("1.1 down") << 1.1 << false << 1.0 << 1.0;
        QTest::newRow("1.0 up") << 1.0 << true << 1.25 << 1.25;
        QTest::newRow("1.0 down") << 1.0 << false << 0.75 << 0.75;
        QTest::newRow("2.0 up") << 2.0 << true << 2.0 << 0.5;
        QTest::newRow("0.5 down") << 0.5 << false << 0.5 << 2.0;
    }
    void speeds()
    {
        QFETCH(double, from);
        QFETCH(bool, up);
        QFETCH(double, stepped);
        QFETCH(double, cycled);
        QCOMPARE(readerspeed::stepped(from, up), stepped);
        QCOMPARE(readerspeed::cycled(from, up), cycled);
    }

    void labels_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("label");
        QTest::newRow("1") << 1.0 << QStringLiteral("1×");
        QTest::newRow("1.25") << 1.25 << QStringLiteral("1.25×");
        QTest::newRow("0.75") << 0.75 << QStringLiteral("0.75×");
        QTest::newRow("2") << 2.0 << QStringLiteral("2×");
        QTest::newRow("rounded") << 1.333 << QStringLiteral("1.33×");
    }
    void labels()
    {
        QFETCH(double, speed);
        QFETCH(QString, label);
        QCOMPARE(readerspeed::label(speed), label);
    }

    void shortcutsAsThisDesktopNamesThem()
    {
        QCOMPARE(readershortcut::title(ReaderShortcut::CommandOptionR), QStringLiteral("Super+Alt+R"));
        QCOMPARE(readershortcut::title(ReaderShortcut::OptionEscape), QStringLiteral("Alt+Esc"));
        QCOMPARE(readershortcut::title(ReaderShortcut::ControlOptionR), QStringLiteral("Ctrl+Alt+R"));
        QCOMPARE(readershortcut::title(ReaderShortcut::Off), QStringLiteral("None"));
        for (const ReaderShortcut s : readershortcut::all())
            QCOMPARE(readershortcut::fromRawValue(readershortcut::rawValue(s)), std::optional<ReaderShortcut>(s));
    }
};
VANTORIX_TEST(ReaderVoicesTest)
#include "tst_ReaderVoices.moc"
