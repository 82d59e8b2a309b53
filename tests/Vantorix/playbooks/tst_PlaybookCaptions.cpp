// The texts the playbooks page derives from a playbook: the activity caption
// by the day of the update in the user's zone, the counts with the locale's
// grouping, the trigger phrases' tooltip and the description line, and the
// details editor's trigger phrases read from and written to one text.

#include "playbooks/PlaybookCaptions.h"
#include "playbooks/PlaybookTriggers.h"
#include "support/TestRunner.h"

#include <QTest>

namespace {

VantorixPlaybook stamped(const QString &created, const QString &updated)
{
    VantorixPlaybook p;
    p.id = QStringLiteral("p");
    p.name = QStringLiteral("P");
    p.created_at = created;
    p.updated_at = updated;
    return p;
}

} // namespace

class PlaybookCaptionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void activityCaption_data()
    {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("updated");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected"); // "-": no caption
        const QString made = QStringLiteral("2026-03-12T08:00:00.000Z");
        // "now" is Thursday 12 March 2026, 15:00 UTC.
        QTest::newRow("half a second after making") << made << "2026-03-12T08:00:00.500Z"
                                                    << "en_US"
                                                    << "Created today";
        QTest::newRow("a second after making") << made << "2026-03-12T08:00:01.000Z"
                                               << "en_US"
                                               << "Edited today";
        QTest::newRow("without fraction") << "2026-03-12T08:00:00Z"
                                          << "2026-03-12T08:00:00Z"
                                          << "en_US"
                                          << "Created today";
        QTest::newRow("in the future") << made << "2026-03-20T08:00:00Z"
                                       << "en_US"
                                       << "Edited today";
        QTest::newRow("yesterday") << made << "2026-03-11T23:59:00Z"
                                   << "en_US"
                                   << "Edited yesterday";
        QTest::newRow("three days: weekday") << made << "2026-03-09T10:00:00Z"
                                             << "en_US"
                                             << "Edited Mon";
        QTest::newRow("ten days: day and month") << made << "2026-03-02T10:00:00Z"
                                                 << "en_US"
                                                 << "Edited Mar 2";
        QTest::newRow("day first where the locale puts it first") << made << "2026-03-02T10:00:00Z"
                                                                  << "en_GB"
                                                                  << "Edited 2 Mar";
        QTest::newRow("last year: with the year") << made << "2025-12-20T10:00:00Z"
                                                  << "en_US"
                                                  << "Edited Dec 20, 2025";
        QTest::newRow("an offset") << made << "2026-03-12T01:00:00+02:00"
                                   << "en_US"
                                   << "Edited yesterday";
        QTest::newRow("made unparsable: edited") << "soon"
                                                 << "2026-03-12T08:00:00Z"
                                                 << "en_US"
                                                 << "Edited today";
        QTest::newRow("update unparsable: none") << made << "yesterday"
                                                 << "en_US"
                                                 << "-";
        QTest::newRow("a date alone: none") << made << "2026-03-12"
                                            << "en_US"
                                            << "-";
        QTest::newRow("no zone: none") << made << "2026-03-12T08:00:00"
                                       << "en_US"
                                       << "-";
        QTest::newRow("empty: none") << made << ""
                                     << "en_US"
                                     << "-";
    }
    void activityCaption()
    {
        QFETCH(QString, created);
        QFETCH(QString, updated);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 3, 12), QTime(15, 0), Qt::UTC);
        const std::optional<QString> caption = playbookcaptions::activityCaption(stamped(created, updated), now,
                                                                                 QTimeZone::utc(), QLocale(locale));
        QCOMPARE(caption.value_or(QStringLiteral("-")), expected);
    }

    void daysCountInTheUsersZone()
    {
        // 23:30 UTC on the 11th is already the 12th in Berlin.
        const QDateTime now(QDate(2026, 3, 12), QTime(15, 0), Qt::UTC);
        const VantorixPlaybook p = stamped(QString(), QStringLiteral("2026-03-11T23:30:00Z"));
        const QLocale us(QStringLiteral("en_US"));
        QCOMPARE(*playbookcaptions::activityCaption(p, now, QTimeZone::utc(), us), QStringLiteral("Edited yesterday"));
        QCOMPARE(*playbookcaptions::activityCaption(p, now, QTimeZone("Europe/Berlin"), us),
                 QStringLiteral("Edited today"));
    }

    void rowCount_data()
    {
        QTest::addColumn<int>("count"); // -1: absent
        QTest::addColumn<int>("examples"); // -1: absent
        QTest::addColumn<QString>("expected");
        QTest::newRow("count 0 wins over the list") << 0 << 2 << "No examples yet";
        QTest::newRow("neither: empty column") << -1 << -1 << "";
        QTest::newRow("one") << 1 << -1 << "1 example";
        QTest::newRow("twelve") << 12 << -1 << "12 examples";
        QTest::newRow("grouped") << 1234 << -1 << "1,234 examples";
        QTest::newRow("the list when no count") << -1 << 2 << "2 examples";
        QTest::newRow("an empty list") << -1 << 0 << "No examples yet";
    }
    void rowCount()
    {
        QFETCH(int, count);
        QFETCH(int, examples);
        QFETCH(QString, expected);
        VantorixPlaybook p;
        if (count >= 0)
            p.example_count = count;
        if (examples >= 0)
            p.examples = QList<VantorixPlaybookExample>(examples);
        QCOMPARE(playbookcaptions::rowCountText(p, QLocale(QStringLiteral("en_US"))), expected);
    }

    void openedSubtitle()
    {
        const QLocale us(QStringLiteral("en_US"));
        QCOMPARE(playbookcaptions::openedSubtitle(1, QStringLiteral("Created today"), us),
                 QStringLiteral("1 example \u00B7 Created today"));
        QCOMPARE(playbookcaptions::openedSubtitle(0, QStringLiteral("Edited Mon"), us),
                 QStringLiteral("No examples yet \u00B7 Edited Mon"));
        QCOMPARE(playbookcaptions::openedSubtitle(2500, std::nullopt, us), QStringLiteral("2,500 examples"));
    }

    void tooltipAndDescription_data()
    {
        QTest::addColumn<QStringList>("phrases"); // {"-"}: absent
        QTest::addColumn<QString>("description"); // "-": absent
        QTest::addColumn<QString>("tooltip");
        QTest::addColumn<QString>("line"); // "-": none
        QTest::newRow("absent") << QStringList{"-"} << "-"
                                << ""
                                << "-";
        QTest::newRow("empty") << QStringList{} << ""
                               << ""
                               << "-";
        QTest::newRow("blank description") << QStringList{"a"} << " \n\t "
                                           << "Trigger phrases: a"
                                           << "-";
        QTest::newRow("two phrases, padded description") << QStringList{"a", "b"} << "  Cold emails \n"
                                                         << "Trigger phrases: a, b"
                                                         << "Cold emails";
    }
    void tooltipAndDescription()
    {
        QFETCH(QStringList, phrases);
        QFETCH(QString, description);
        QFETCH(QString, tooltip);
        QFETCH(QString, line);
        VantorixPlaybook p;
        if (phrases != QStringList{QStringLiteral("-")})
            p.trigger_phrases = phrases;
        if (description != QStringLiteral("-"))
            p.description = description;
        QCOMPARE(playbookcaptions::triggerTooltip(p), tooltip);
        QCOMPARE(playbookcaptions::descriptionLine(p).value_or(QStringLiteral("-")), line);
    }

    void triggerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("phrases");
        QTest::newRow("blank pieces dropped, repeats kept") << ",, a , ,b,a" << QStringList{"a", "b", "a"};
        QTest::newRow("only commas and blanks") << " , ,, " << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("as the editor shows them") << "one, two" << QStringList{"one", "two"};
        QTest::newRow("line breaks trimmed") << "\nfollow up ,\tchase\n" << QStringList{"follow up", "chase"};
    }
    void triggerText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, phrases);
        QCOMPARE(playbooktriggers::split(text), phrases);
    }

    void triggerPhrasesShownJoined()
    {
        QCOMPARE(playbooktriggers::join({QStringLiteral("one"), QStringLiteral("two")}), QStringLiteral("one, two"));
        // A phrase holding a comma comes back as two after the next save.
        const QString shown = playbooktriggers::join({QStringLiteral("a, b"), QStringLiteral("c")});
        QCOMPARE(playbooktriggers::split(shown), (QStringList{"a", "b", "c"}));
    }
};

VANTORIX_TEST(PlaybookCaptionsTest)
#include "tst_PlaybookCaptions.moc"
