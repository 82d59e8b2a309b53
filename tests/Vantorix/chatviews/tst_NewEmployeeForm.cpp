// The new-employee form: when it may create, the preview, and the employee it
// hands on.

#include "chatviews/NewEmployeeForm.h"

#include "support/TestRunner.h"

#include <QRegularExpression>
#include <QTest>

using newemployee::FormState;

class NewEmployeeFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void canCreate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("can");
        QTest::addColumn<QString>("previewName");
        QTest::addColumn<QString>("previewRole");
        QTest::newRow("both") << " Ada "
                              << "Sales" << true << "Ada"
                              << "Sales";
        QTest::newRow("name of spaces") << "   "
                                        << "Sales" << false << "New"
                                        << "Sales";
        QTest::newRow("no role") << "Ada"
                                 << "\n"
                                 << false << "Ada"
                                 << "Assistant";
    }
    void canCreate()
    {
        QFETCH(QString, name);
        QFETCH(QString, role);
        QFETCH(bool, can);
        QFETCH(QString, previewName);
        QFETCH(QString, previewRole);
        FormState s;
        s.name = name;
        s.role = role;
        QCOMPARE(newemployee::canCreate(s), can);
        QCOMPARE(newemployee::createEmployee(s).has_value(), can);
        QCOMPARE(newemployee::previewEmployee(s).name, previewName);
        QCOMPARE(newemployee::previewEmployee(s).role, previewRole);
    }

    void createdEmployee()
    {
        FormState s;
        s.name = "  Ada Lovelace ";
        s.role = " Analyst\n";
        s.systemPrompt = "\n\n";
        const std::optional<AIEmployee> e = newemployee::createEmployee(s);
        QVERIFY(e);
        QCOMPARE(e->name, QStringLiteral("Ada Lovelace"));
        QCOMPARE(e->role, QStringLiteral("Analyst"));
        QCOMPARE(e->systemPrompt, QString());
        QCOMPARE(e->avatarSeed, QStringLiteral("nova"));
        QCOMPARE(e->accentHex, QStringLiteral("#2473F2"));
        QCOMPARE(e->defaultModel, QStringLiteral("gpt-5.6-luna"));
        QCOMPARE(e->voicePersona, VoicePersona::Warm);
        QVERIFY(!e->refersToId);
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(e->id)
                    .hasMatch());
        QVERIFY(newemployee::createEmployee(s)->id != e->id);
    }

    void choicesGoIntoTheEmployee()
    {
        FormState s;
        s.name = "Ada";
        s.role = "Analyst";
        s.selectedAccentHex = newemployee::accentOptions().at(1).value;
        s.selectedSeed = "kai";
        s.refersToId = "ghost"; // no longer in the roster: passed on as chosen
        const AIEmployee e = *newemployee::createEmployee(s);
        QCOMPARE(e.accentHex, QStringLiteral("#1FB36A"));
        QCOMPARE(e.avatarSeed, QStringLiteral("kai"));
        QCOMPARE(e.refersToId, std::optional<QString>("ghost"));
        AIEmployee other;
        other.id = "x";
        QVERIFY(!newemployee::referredEmployee({other}, s.refersToId));
        QCOMPARE(newemployee::referredEmployee({other}, QStringLiteral("x"))->id, QStringLiteral("x"));
        QCOMPARE(newemployee::accentOptions().size(), 8);
        QCOMPARE(newemployee::avatarSeedOptions().size(), 12);
    }
};

VANTORIX_TEST(NewEmployeeFormTest)
#include "tst_NewEmployeeForm.moc"
