// The toast a paste into the last application shows: the text left on the
// clipboard (no usable field, or an insertion not confirmed) asks the user to
// press Ctrl+V; a paste that landed names the application, or "the app".

#include "home/core/PasteIntoLastApp.h"
#include "support/OptionalMetaTypes.h"
#include "support/TestRunner.h"

#include <QTest>

Q_DECLARE_METATYPE(PasteToast::Kind)

class PasteOutcomeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toastForTheMethod_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<std::optional<QString>>("app");
        QTest::addColumn<QString>("message");
        QTest::addColumn<PasteToast::Kind>("kind");
        QTest::addColumn<double>("longest");
        const QString copied = QStringLiteral("Copied. Click into a text box and press Ctrl+V.");
        QTest::newRow("clipboard only") << "clipboard_only" << std::optional<QString>("Notes") << copied
                                        << PasteToast::Kind::Info << 4.0;
        QTest::newRow("unconfirmed") << "ax_unconfirmed" << std::optional<QString>("Notes") << copied
                                     << PasteToast::Kind::Info << 4.0;
        QTest::newRow("x unconfirmed") << "x_unconfirmed" << std::optional<QString>() << copied
                                       << PasteToast::Kind::Info << 4.0;
        QTest::newRow("landed, named") << "ax" << std::optional<QString>("Notes") << "Pasted into Notes"
                                       << PasteToast::Kind::Success << 2.0;
        QTest::newRow("landed, no name") << "ax" << std::optional<QString>() << "Pasted into the app"
                                         << PasteToast::Kind::Success << 2.0;
        QTest::newRow("clipboard only as a prefix is a success")
            << "clipboard_only_paste" << std::optional<QString>("Editor") << "Pasted into Editor"
            << PasteToast::Kind::Success << 2.0;
    }
    void toastForTheMethod()
    {
        QFETCH(QString, method);
        QFETCH(std::optional<QString>, app);
        QFETCH(QString, message);
        QFETCH(PasteToast::Kind, kind);
        QFETCH(double, longest);
        QCOMPARE(pasteOutcomeToast(method, app), (PasteToast{message, kind, longest}));
    }
};

VANTORIX_TEST(PasteOutcomeTest)
#include "tst_PasteOutcome.moc"
