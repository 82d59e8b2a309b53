// The program's buttons as a screen reader presses them: a checkable one's
// "Press" and "Toggle" each do what one click does (a design tile stores its
// design and reports it once), a plain one's "Press" clicks it, a disabled
// one does nothing, and check boxes keep Qt's own interface.

#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/views/BarStyleChoice.h"
#include "settings/components/views/ButtonAccessible.h"
#include "settings/components/views/FilterChip.h"

#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include "support/TestRunner.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

QAccessibleInterface *interfaceOf(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget);
}

} // namespace

class ButtonAccessibleTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // As the program does, before any widget: Qt makes a widget's interface
    // as soon as the widget names itself or changes its state.
    void initTestCase() { ButtonAccessible::installFactory(); }

    void designTileAnswersThePress_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("Press") << QAccessibleActionInterface::pressAction();
        QTest::newRow("Toggle") << QAccessibleActionInterface::toggleAction();
    }
    void designTileAnswersThePress()
    {
        QFETCH(QString, action);
        platform::MemoryServices memory;
        settings::write(memory.defaults(), floatingbarsettings::kPlacement, QStringLiteral("bottom"));
        BarStyleChoice choice(memory.defaults());
        QPushButton *glow = choice.choices().at(2);
        QSignalSpy chosen(&choice, &BarStyleChoice::placementChosen);
        QAccessibleInterface *a = interfaceOf(glow);
        QVERIFY(a && a->actionInterface());
        QCOMPARE(a->role(), QAccessible::CheckBox);
        QVERIFY(a->state().checkable && !a->state().checked);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Glow design"));
        QCOMPARE(a->actionInterface()->actionNames().mid(0, 2),
                 QStringList({QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}));

        a->actionInterface()->doAction(action);
        QCOMPARE(settings::read(memory.defaults(), floatingbarsettings::kPlacement), QStringLiteral("glow"));
        QCOMPARE(chosen.count(), 1);
        QVERIFY(glow->isChecked() && a->state().checked);
        // Again on the chosen tile: as a click, it stays chosen and reports it.
        a->actionInterface()->doAction(action);
        QCOMPARE(chosen.count(), 2);
        QVERIFY(glow->isChecked());
    }

    // Made before it became checkable (a screen reader listening makes the
    // interface with the widget): it follows what the button is now.
    void buttonMadeCheckableLater()
    {
        QPushButton button(QStringLiteral("&30D"));
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QAccessibleInterface *a = interfaceOf(&button);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("30D"));
        QCOMPARE(a->actionInterface()->actionNames().first(), QAccessibleActionInterface::pressAction());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(clicked.count(), 1); // an animated click, as Qt's
        button.setCheckable(true);
        QCOMPARE(a->role(), QAccessible::CheckBox);
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(clicked.count(), 2);
        QVERIFY(button.isChecked());
        button.setEnabled(false);
        QVERIFY(!a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 2);
    }

    // A painted button of ours gets it; a check box keeps Qt's interface.
    void whichButtonsGetIt()
    {
        FilterChip chip(QStringLiteral("Notes"), false);
        QVERIFY(ButtonAccessible::appliesTo(&chip));
        QSignalSpy clicked(&chip, &QAbstractButton::clicked);
        interfaceOf(&chip)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.count(), 1);
        QCheckBox box(QStringLiteral("Sound"));
        QVERIFY(!ButtonAccessible::appliesTo(&box));
        QVERIFY(!dynamic_cast<ButtonAccessible *>(interfaceOf(&box)));
    }
};

VANTORIX_TEST(ButtonAccessibleTest)
#include "tst_ButtonAccessible.moc"
