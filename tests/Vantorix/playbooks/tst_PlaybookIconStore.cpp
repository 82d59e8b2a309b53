// The icon store: what is drawn for a playbook, what is written to the
// settings suite and when, and the one lookup per symbol name.

#include "playbooks/PlaybookIconStore.h"
#include "playbooks/PlaybooksSettings.h"
#include "support/TestRunner.h"

#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct IconRig {
    UserDefaults defaults;
    QStringList lookedUp;
    QStringList drawable{QStringLiteral("doc.text"), QStringLiteral("envelope"), QStringLiteral("star")};

    std::unique_ptr<PlaybookIconStore> store()
    {
        return std::make_unique<PlaybookIconStore>(defaults, [this](const QString &name) {
            lookedUp.append(name);
            return drawable.contains(name);
        });
    }
    QVariant stored() const { return defaults.object(playbookssettings::kPlaybookIcons.name); }
    void storeRaw(const QVariantMap &map) { defaults.set(playbookssettings::kPlaybookIcons.name, map); }
};

} // namespace

class PlaybookIconStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingStoredDrawsTheDefaultAndTheFirstPickWritesOneEntry()
    {
        IconRig rig;
        auto store = rig.store();
        QCOMPARE(store->symbol(QStringLiteral("a")), QStringLiteral("doc.text"));
        QVERIFY(!rig.stored().isValid());
        store->setSymbol(QStringLiteral("envelope"), QStringLiteral("a"));
        QCOMPARE(rig.stored().toMap(), (QVariantMap{{QStringLiteral("a"), QStringLiteral("envelope")}}));
        QCOMPARE(store->symbol(QStringLiteral("a")), QStringLiteral("envelope"));
    }

    void aValueThatIsNoTextIsIgnoredAndGoneAfterTheNextSave()
    {
        IconRig rig;
        rig.storeRaw({{QStringLiteral("a"), 5}, {QStringLiteral("b"), QStringLiteral("star")}});
        auto store = rig.store();
        QCOMPARE(store->symbols(), (QMap<QString, QString>{{QStringLiteral("b"), QStringLiteral("star")}}));
        QCOMPARE(store->symbol(QStringLiteral("a")), QStringLiteral("doc.text"));
        // Loading writes nothing back.
        QVERIFY(rig.stored().toMap().contains(QStringLiteral("a")));
        store->setSymbol(QStringLiteral("envelope"), QStringLiteral("c"));
        QCOMPARE(rig.stored().toMap(),
                 (QVariantMap{{QStringLiteral("b"), QStringLiteral("star")},
                              {QStringLiteral("c"), QStringLiteral("envelope")}}));
    }

    void aStoredValueThatIsNoMapIsIgnored()
    {
        IconRig rig;
        rig.defaults.set(playbookssettings::kPlaybookIcons.name, QStringLiteral("star"));
        auto store = rig.store();
        QVERIFY(store->symbols().isEmpty());
    }

    void anUnknownSymbolIsDrawnAsTheDefaultButKept()
    {
        IconRig rig;
        rig.storeRaw({{QStringLiteral("a"), QStringLiteral("no.such.symbol")}});
        auto store = rig.store();
        QCOMPARE(store->symbol(QStringLiteral("a")), QStringLiteral("doc.text"));
        QCOMPARE(store->symbols().value(QStringLiteral("a")), QStringLiteral("no.such.symbol"));
        store->setSymbol(QStringLiteral("star"), QStringLiteral("b"));
        QCOMPARE(rig.stored().toMap().value(QStringLiteral("a")).toString(), QStringLiteral("no.such.symbol"));
    }

    void pickingTheStoredSymbolWritesNothing()
    {
        IconRig rig;
        // A non-text entry stays in storage as long as nothing is written.
        rig.storeRaw({{QStringLiteral("a"), QStringLiteral("star")}, {QStringLiteral("x"), 1}});
        auto store = rig.store();
        QSignalSpy changes(store.get(), &PlaybookIconStore::symbolsChanged);
        store->setSymbol(QStringLiteral("star"), QStringLiteral("a"));
        QCOMPARE(changes.count(), 0);
        QVERIFY(rig.stored().toMap().contains(QStringLiteral("x")));
        store->setSymbol(QStringLiteral("envelope"), QStringLiteral("a"));
        QCOMPARE(changes.count(), 1);
        QVERIFY(!rig.stored().toMap().contains(QStringLiteral("x")));
    }

    void removingSavesOnlyWhenThereWasAnEntry()
    {
        IconRig rig;
        rig.storeRaw({{QStringLiteral("a"), QStringLiteral("star")}, {QStringLiteral("x"), 1}});
        auto store = rig.store();
        QVERIFY(!store->remove(QStringLiteral("b")));
        QVERIFY(rig.stored().toMap().contains(QStringLiteral("x")));
        QVERIFY(store->remove(QStringLiteral("a")));
        QCOMPARE(rig.stored().toMap(), QVariantMap());
    }

    void eachNameIsLookedUpOnce()
    {
        IconRig rig;
        rig.storeRaw({{QStringLiteral("a"), QStringLiteral("star")}, {QStringLiteral("b"), QStringLiteral("nope")}});
        auto store = rig.store();
        for (int i = 0; i < 3; ++i) {
            store->symbol(QStringLiteral("a"));
            store->symbol(QStringLiteral("b"));
        }
        QCOMPARE(rig.lookedUp, (QStringList{"star", "nope"}));
    }

    void theChoicesAreFourRowsOfSeven()
    {
        const auto &rows = PlaybookIconStore::choiceRows();
        QCOMPARE(rows.size(), 4);
        QSet<QString> symbols;
        for (const auto &row : rows) {
            QCOMPARE(row.size(), 7);
            for (const auto &choice : row)
                symbols.insert(choice.symbol);
        }
        QCOMPARE(symbols.size(), 28);
        QCOMPARE(rows[0][0].symbol, QStringLiteral("doc.text"));
        QCOMPARE(rows[3][6].name, QStringLiteral("Checkmark"));
    }
};

VANTORIX_TEST(PlaybookIconStoreTest)
#include "tst_PlaybookIconStore.moc"
