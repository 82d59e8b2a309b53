// The one-line text that is edited in place: live delivery of trimmed values,
// Return and focus loss closing without sending, Escape restoring once.

#include "settings/InlineEditModel.h"
#include "support/TestRunner.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Steps: "click", "type:<draft>", "return", "escape", "blur", "owner" (the
// owner stores the last value it received and passes it back).
void runSteps(InlineEditModel &model, const QStringList &steps)
{
    QString lastReceived = model.text();
    QObject::connect(&model, &InlineEditModel::changed, &model,
                     [&lastReceived](const QString &v) { lastReceived = v; });
    for (const QString &step : steps) {
        if (step == QLatin1String("click"))
            model.beginEditing();
        else if (step.startsWith(QLatin1String("type:")))
            model.setDraft(step.mid(5));
        else if (step == QLatin1String("return"))
            model.endEditing();
        else if (step == QLatin1String("escape"))
            model.cancelEditing();
        else if (step == QLatin1String("blur"))
            model.focusLost();
        else if (step == QLatin1String("owner"))
            model.setText(lastReceived);
    }
}

} // namespace

class InlineEditModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void edits_data()
    {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("editingAfter");
        QTest::addColumn<QString>("shown");

        QTest::newRow("not editable: a click does nothing")
            << false << QStringList{"click", "type:x"} << QStringList{} << false << "word";
        QTest::newRow("spaces around are not sent, the field keeps them")
            << true << QStringList{"click", "type:  hello  "} << QStringList{"hello"} << true << "  hello  ";
        QTest::newRow("deleting one by one sends each non-empty value")
            << true
            << QStringList{"click", "type:wor", "owner", "type:wo", "owner", "type:w", "owner", "type:", "return"}
            << QStringList{"wor", "wo", "w"} << false << "w";
        QTest::newRow("blank drafts send nothing")
            << true << QStringList{"click", "type: ", "type:\n\t "} << QStringList{} << true << "\n\t ";
        QTest::newRow("empty draft keeps one line")
            << true << QStringList{"click", "type:"} << QStringList{} << true << " ";
        QTest::newRow("escape after stored edits sends the original once")
            << true << QStringList{"click", "type:wordy", "owner", "escape", "owner"} << QStringList{"wordy", "word"}
            << false << "word";
        QTest::newRow("escape with an owner that ignored the edits sends nothing")
            << true << QStringList{"click", "type:wordy", "escape"} << QStringList{"wordy"} << false << "word";
        QTest::newRow("escape right after the click sends nothing")
            << true << QStringList{"click", "escape"} << QStringList{} << false << "word";
        QTest::newRow("focus lost closes without sending more")
            << true << QStringList{"click", "type:words", "owner", "blur", "escape"} << QStringList{"words"} << false
            << "words";
        QTest::newRow("a click while editing keeps the draft")
            << true << QStringList{"click", "type:wo", "click"} << QStringList{"wo"} << true << "wo";
        QTest::newRow("return sends nothing of its own")
            << true << QStringList{"click", "return"} << QStringList{} << false << "word";
    }
    void edits()
    {
        QFETCH(bool, editable);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, sent);
        QFETCH(bool, editingAfter);
        QFETCH(QString, shown);
        InlineEditModel model;
        model.setText(QStringLiteral("word"));
        model.setEditable(editable);
        QSignalSpy changes(&model, &InlineEditModel::changed);
        runSteps(model, steps);
        QStringList received;
        for (const auto &args : changes)
            received << args.at(0).toString();
        QCOMPARE(received, sent);
        QCOMPARE(model.isEditing(), editingAfter);
        QCOMPARE(model.shownText(), shown);
    }

    void beginningIsNoChange()
    {
        // Setting the draft to the owner's value when editing starts sends nothing.
        InlineEditModel model;
        model.setText(QStringLiteral("word"));
        QSignalSpy changes(&model, &InlineEditModel::changed);
        model.beginEditing();
        model.setDraft(QStringLiteral("word"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(model.draft(), QStringLiteral("word"));
    }
};

VANTORIX_TEST(InlineEditModelTest)
#include "tst_InlineEditModel.moc"
