// The label of where a secret was copied: an application's name, or a
// browser window title's person and site.

#include "Holdwell/store/core/ClipboardCopySource.h"

#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include <QTest>

using OptionalText = std::optional<QString>;

class ClipboardCopySourceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void label_data()
    {
        QTest::addColumn<OptionalText>("app");
        QTest::addColumn<OptionalText>("id");
        QTest::addColumn<OptionalText>("title");
        QTest::addColumn<OptionalText>("label");
        const OptionalText none;
        QTest::newRow("editor keeps its name")
            << OptionalText("Text Editor") << OptionalText("org.gnome.texteditor")
            << OptionalText("anna.berg@example.com - notes") << OptionalText("Text Editor");
        QTest::newRow("page name and browser")
            << OptionalText("Firefox") << OptionalText("firefox") << OptionalText("Bank Login — Mozilla Firefox")
            << OptionalText("Bank Login");
        QTest::newRow("inbox with address")
            << OptionalText("Chrome") << OptionalText("google-chrome")
            << OptionalText("Inbox (12) - anna.berg@example.com - Mailbox - Google Chrome")
            << OptionalText("Anna Mailbox");
        QTest::newRow("three words") << none << OptionalText("chromium") << OptionalText("A long page title") << none;
        QTest::newRow("browser name only") << none << OptionalText("firefox") << OptionalText("Firefox") << none;
        QTest::newRow("initials only") << none << OptionalText("firefox") << OptionalText("j.k@example.com | Mail")
                                       << OptionalText("Mail");
        QTest::newRow("no title") << OptionalText("Firefox") << OptionalText("firefox") << none << none;
        QTest::newRow("unknown id") << OptionalText("Notes") << none << none << OptionalText("Notes");
    }
    void label()
    {
        QFETCH(OptionalText, app);
        QFETCH(OptionalText, id);
        QFETCH(OptionalText, title);
        QTEST(ClipboardCopySource::label(app, id, title), "label");
    }

    void personName()
    {
        QCOMPARE(ClipboardCopySource::personName("42anna@example.com"), OptionalText("Anna"));
        QCOMPARE(ClipboardCopySource::personName("a.b.c@example.com"), std::nullopt);
        QCOMPARE(ClipboardCopySource::personName("@"), std::nullopt);
    }
};

VANTORIX_TEST(ClipboardCopySourceTest)
#include "tst_ClipboardCopySource.moc"
