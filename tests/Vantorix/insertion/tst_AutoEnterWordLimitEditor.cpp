#include "support/TestRunner.h"

#include "insertion/AutoEnterWordLimitSteps.h"
#include "insertion/WordLimitEditorModel.h"
#include "insertion/views/AutoEnterOnCard.h"
#include "insertion/views/WordLimitEditor.h"
#include "insertion/views/WordLimitRow.h"

#include "insertion/AppSettings.h"

#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(std::optional<AutoEnterWordLimit>)

namespace {
const QString kKey = QStringLiteral("app:notes");

using Limit = std::optional<AutoEnterWordLimit>;
Limit upTo(qint64 n)
{
    return AutoEnterWordLimit{false, n};
}
Limit atLeast(qint64 n)
{
    return AutoEnterWordLimit{true, n};
}

struct Settings {
    UserDefaults defaults;
    AppSettings settings{defaults};
    void store(const Limit &limit) { autoenter::storeWordLimit(settings, kKey, limit); }
    Limit stored() const { return settings.wordLimit(kKey); }
    // What a fresh settings object reads back from the defaults.
    Limit saved() { return AppSettings(defaults).wordLimit(kKey); }
};

QAbstractButton *button(QWidget *w, const QString &text)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->text() == text && !b->isHidden())
            return b;
    return nullptr;
}
} // namespace

class AutoEnterWordLimitEditorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Stepping through the ladder from a stored limit: at-least limits stay
    // within 1..200, up-to limits go away past 200; off-ladder counts show
    // as the entry below them.
    void steps_data()
    {
        QTest::addColumn<Limit>("start");
        QTest::addColumn<int>("delta");
        QTest::addColumn<Limit>("result");
        QTest::addColumn<QString>("shown");
        QTest::newRow("up to 15, one up") << upTo(15) << 1 << upTo(20) << "20";
        QTest::newRow("up to 200, one up removes it") << upTo(200) << 1 << Limit() << "no limit";
        QTest::newRow("at least 200 stays") << atLeast(200) << 1 << atLeast(200) << "200";
        QTest::newRow("up to 1 stays down") << upTo(1) << -1 << upTo(1) << "1";
        QTest::newRow("at least 1 stays down") << atLeast(1) << -3 << atLeast(1) << "1";
        QTest::newRow("up to 7 steps to 8") << upTo(7) << 1 << upTo(8) << "8";
        QTest::newRow("no limit, one down") << Limit() << -1 << upTo(200) << "200";
        QTest::newRow("no limit, one up") << Limit() << 1 << Limit() << "no limit";
    }
    void steps()
    {
        QFETCH(Limit, start);
        QFETCH(int, delta);
        QFETCH(Limit, result);
        QFETCH(QString, shown);
        Settings s;
        s.store(start);
        WordLimitEditorModel model(s.settings, kKey);
        model.setStepIndex(model.stepIndex() + delta);
        QCOMPARE(s.stored(), result);
        QCOMPARE(s.saved(), result);
        QCOMPARE(model.valueText(), shown);
    }

    void textsOfTheEditor()
    {
        Settings s;
        WordLimitEditorModel model(s.settings, kKey);
        QCOMPARE(model.modeText(), QStringLiteral("up to"));
        QCOMPARE(model.valueText(), QStringLiteral("no limit"));
        QCOMPARE(model.trailingText(), QString());
        QCOMPARE(model.accessibilityValue(), QStringLiteral("No limit"));
        s.store(upTo(7));
        QCOMPARE(model.valueText(), QStringLiteral("6"));
        QCOMPARE(model.accessibilityValue(), QStringLiteral("Up to 7 words"));
        s.store(atLeast(1));
        QCOMPARE(model.modeText(), QStringLiteral("at least"));
        QCOMPARE(model.trailingText(), QStringLiteral("word"));
        QCOMPARE(model.accessibilityValue(), QStringLiteral("At least 1 word"));
    }

    // Assistive technology reads the editor as one adjustable "Word limit"
    // whose value is the sentence, and steps it with increase and decrease;
    // a disabled editor offers no action.
    void accessibleAdjustment_data()
    {
        QTest::addColumn<Limit>("start");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<Limit>("result");
        QTest::addColumn<QString>("value");
        QTest::newRow("up to 15, increase") << upTo(15) << true << upTo(20) << "Up to 20 words";
        QTest::newRow("up to 15, decrease") << upTo(15) << false << upTo(12) << "Up to 12 words";
        QTest::newRow("no limit, decrease") << Limit() << false << upTo(200) << "Up to 200 words";
        QTest::newRow("no limit, increase") << Limit() << true << Limit() << "No limit";
        QTest::newRow("at least 1, decrease") << atLeast(1) << false << atLeast(1) << "At least 1 word";
    }
    void accessibleAdjustment()
    {
        QFETCH(Limit, start);
        QFETCH(bool, increase);
        QFETCH(Limit, result);
        QFETCH(QString, value);
        Settings s;
        s.store(start);
        WordLimitEditorModel model(s.settings, kKey);
        WordLimitEditor editor(model, 11);
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&editor);
        QVERIFY(a);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Word limit"));
        QVERIFY(a->actionInterface() && a->valueInterface());
        const QString action = increase ? QAccessibleActionInterface::increaseAction()
                                        : QAccessibleActionInterface::decreaseAction();
        QVERIFY(a->actionInterface()->actionNames().contains(action));
        a->actionInterface()->doAction(action);
        QCOMPARE(s.saved(), result);
        QCOMPARE(a->text(QAccessible::Value), value);
        QCOMPARE(a->valueInterface()->currentValue().toInt(), model.stepIndex());

        a->valueInterface()->setCurrentValue(0);
        QCOMPARE(s.stored()->words, 1);
        editor.setEnabled(false);
        QVERIFY(a->actionInterface()->actionNames().isEmpty());
        a->valueInterface()->setCurrentValue(5);
        QCOMPARE(s.stored()->words, 1);
    }

    // The mode word: at least → up to 15; up to (or none) → at least 3.
    void toggleMode()
    {
        Settings s;
        WordLimitEditorModel model(s.settings, kKey);
        model.toggleMode();
        QCOMPARE(s.stored(), atLeast(3));
        model.toggleMode();
        QCOMPARE(s.stored(), upTo(15));
    }

    // One step per 8 points from where the drag began, halves away from
    // zero; scrolling: one step per wheel event, 12 points per step of
    // precise deltas with the rest kept until the gesture ends.
    void dragAndScroll()
    {
        Settings s;
        s.store(upTo(15));
        WordLimitEditorModel model(s.settings, kKey);
        QSignalSpy changed(&model, &WordLimitEditorModel::changed);
        model.beginDrag();
        QVERIFY(model.isDragging());
        model.dragTo(3);
        QCOMPARE(s.stored(), upTo(15));
        model.dragTo(20);
        QCOMPARE(s.stored(), upTo(30));
        model.dragTo(-4);
        QCOMPARE(s.stored(), upTo(12));
        model.dragTo(0);
        QCOMPARE(s.stored(), upTo(15));
        model.endDrag();
        QVERIFY(!model.isDragging());
        QVERIFY(changed.count() >= 4);

        model.scroll(120, false, false);
        model.scroll(1, false, false);
        QCOMPARE(s.stored(), upTo(25));
        model.scroll(-0.5, false, false);
        QCOMPARE(s.stored(), upTo(20));
        model.scroll(10, true, false);
        QCOMPARE(s.stored(), upTo(20));
        model.scroll(10, true, false); // 20 points: one step, 8 kept
        QCOMPARE(s.stored(), upTo(25));
        model.scroll(2, true, true); // 10: no step, and the gesture ends
        model.scroll(10, true, false);
        QCOMPARE(s.stored(), upTo(25));
    }

    // Limit stores up to 15 words only when nothing is stored, and saves only then.
    void ensureWordLimit()
    {
        Settings s;
        autoenter::ensureWordLimit(s.settings, kKey);
        QCOMPARE(s.saved(), upTo(15));
        s.store(atLeast(3));
        QSignalSpy changed(&s.settings, &AppSettings::autoSubmitWordLimitsChanged);
        autoenter::ensureWordLimit(s.settings, kKey);
        QCOMPARE(s.stored(), atLeast(3));
        QCOMPARE(changed.count(), 0);
    }

    // The row: "Sends any length" and Limit; Limit shows the editor at up to
    // 15, which stays when the limit is stepped off; a disabled editor lets
    // the mouse through.
    void row()
    {
        Settings s;
        WordLimitRow row(s.settings, kKey);
        row.resize(300, 22);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        QVERIFY(row.findChild<WordLimitEditor *>() == nullptr);
        QAbstractButton *limit = button(&row, QStringLiteral("Limit"));
        QVERIFY(limit);
        limit->click();
        QCoreApplication::processEvents();
        QCOMPARE(s.stored(), upTo(15));
        WordLimitEditor *editor = row.findChild<WordLimitEditor *>();
        QVERIFY(editor);
        row.model().setStepIndex(autoenter::kNoLimitIndex);
        QCoreApplication::processEvents();
        QCOMPARE(s.stored(), Limit());
        QVERIFY(row.findChild<WordLimitEditor *>());
        QVERIFY(!row.grab().isNull());

        // Dragging over the value, as the mouse does it.
        s.store(upTo(15));
        const wordlimitlayout::Parts parts = editor->parts();
        const QPoint at = parts.value.center().toPoint();
        QTest::mousePress(editor, Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(20, 0)),
                         editor->mapToGlobal(QPointF(at + QPoint(20, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &move);
        QTest::mouseRelease(editor, Qt::LeftButton, {}, at + QPoint(20, 0));
        QCOMPARE(s.stored(), upTo(30));
        QTest::mouseClick(editor, Qt::LeftButton, {}, editor->parts().mode.center().toPoint());
        QCOMPARE(s.stored(), atLeast(3));

        row.setEnabled(false);
        QVERIFY(editor->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // The card: Limit opens the editor on a limit stored before without
    // changing it; without a key only the sentence and Undo.
    void card()
    {
        Settings s;
        s.store(atLeast(5));
        int undone = 0;
        AutoEnterOnCard card(s.settings, QStringLiteral("Notes"), kKey, [&] { ++undone; });
        card.resize(320, 40);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QVERIFY(card.findChild<WordLimitEditor *>() == nullptr);
        button(&card, QStringLiteral("Limit"))->click();
        QCoreApplication::processEvents();
        QVERIFY(card.isEditing());
        QVERIFY(card.findChild<WordLimitEditor *>());
        QCOMPARE(s.stored(), atLeast(5));
        button(&card, QStringLiteral("Undo"))->click();
        QCOMPARE(undone, 1);

        AutoEnterOnCard bare(s.settings, QStringLiteral("Notes"), std::nullopt, [] {});
        QVERIFY(!button(&bare, QStringLiteral("Limit")));
        QVERIFY(button(&bare, QStringLiteral("Undo")));
        QVERIFY(!bare.grab().isNull());
    }
};

VANTORIX_TEST(AutoEnterWordLimitEditorTest)
#include "tst_AutoEnterWordLimitEditor.moc"
