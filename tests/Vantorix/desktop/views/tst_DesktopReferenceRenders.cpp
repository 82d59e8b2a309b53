// Reference renders of the desktop window's pieces, kept as PNG files beside
// the test, each checked for what tells it apart: the sidebar's light and
// dark backgrounds, the quick row's three arrangements, the profile menu's
// plan line, the three window buttons' colours and the empty AI Employee page.

#include "desktop/DesktopShellModel.h"
#include "desktop/views/DesktopPalette.h"
#include "desktop/views/EmployeeEmptyState.h"
#include "desktop/views/ProfileMenu.h"
#include "desktop/views/SidebarQuickRow.h"
#include "desktop/views/SidebarView.h"
#include "desktop/views/WindowTrafficLights.h"
#include "support/ReferenceImages.h"
#include "support/TestRunner.h"

#include "hotkeys/VoiceHotkeyShortcut.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

QPalette referencePalette(bool dark)
{
    QPalette p;
    p.setColor(QPalette::Window, dark ? QColor(0x1e, 0x1e, 0x21) : QColor(0xf4, 0xf4, 0xf6));
    p.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
    p.setColor(QPalette::Base, dark ? QColor(0x26, 0x26, 0x2a) : Qt::white);
    p.setColor(QPalette::Text, dark ? Qt::white : Qt::black);
    p.setColor(QPalette::Button, dark ? QColor(0x2c, 0x2c, 0x30) : QColor(0xec, 0xec, 0xee));
    p.setColor(QPalette::ButtonText, dark ? Qt::white : Qt::black);
    p.setColor(QPalette::PlaceholderText, dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128));
    return p;
}

} // namespace

class DesktopReferenceRendersTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sidebar_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("sidebar-light") << false;
        QTest::newRow("sidebar-dark") << true;
    }
    void sidebar()
    {
        QFETCH(bool, dark);
        ManualClock clock;
        UserDefaults defaults;
        NotificationCenter notifications;
        DesktopShellModel model(defaults, notifications, clock, DesktopShellModel::Roles{});
        SidebarView::Deps d;
        d.model = &model;
        d.defaults = &defaults;
        d.userEmail = [] { return QStringLiteral("ada.lovelace@example.org"); };
        SidebarView view(std::move(d));
        view.setPalette(referencePalette(dark));
        view.resize(SidebarView::kWidth, 720);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QImage image = testsupport::renderReference(view, QString::fromLatin1(QTest::currentDataTag()));
        QCOMPARE(desktoppalette::isDark(&view), dark);
        // Mostly the sidebar's own background, with the hairline at its edge.
        QVERIFY(testsupport::shareNear(image, desktoppalette::sidebarBackground(&view), 3) > 0.5);
        const QColor edge = image.pixelColor(image.width() - 1, image.height() / 2);
        const QColor inside = image.pixelColor(image.width() - 3, image.height() / 2);
        QVERIFY(dark ? edge.lightness() > inside.lightness() : edge.lightness() < inside.lightness());
    }

    // The widest arrangement a width allows: with the keyboard glyph, both
    // key groups, the dictation keys alone.
    void quickRow_data()
    {
        QTest::addColumn<int>("arrangement");
        QTest::newRow("quick-row-3") << 3;
        QTest::newRow("quick-row-2") << 2;
        QTest::newRow("quick-row-1") << 1;
    }
    void quickRow()
    {
        QFETCH(int, arrangement);
        SidebarQuickRow row({}, {});
        row.setShortcuts(VoiceHotkeyShortcut::defaultShortcut(VoiceHotkeyTarget::Dictation),
                         VoiceHotkeyShortcut::defaultShortcut(VoiceHotkeyTarget::Chat));
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Narrowing the row steps down through the arrangements, never up.
        int last = 4;
        int width = 0;
        for (int w = 600; w >= 80; w -= 4) {
            row.resize(w, row.sizeHint().height());
            QVERIFY(row.arrangement() <= last);
            last = row.arrangement();
            if (last == arrangement && width == 0)
                width = w;
        }
        QVERIFY2(width > 0, "never shown");
        row.resize(width, row.sizeHint().height());
        const QImage image = testsupport::renderReference(row, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(testsupport::shareNear(image, image.pixelColor(0, 0), 6) < 0.98); // something drawn
    }

    void profileMenu_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::newRow("profile-menu-pro") << "Pro plan";
        QTest::newRow("profile-menu-free") << "Free plan";
    }
    void profileMenu()
    {
        QFETCH(QString, plan);
        ProfileMenu menu(QStringLiteral("ada@example.org"), plan, false, ProfileMenu::Actions{});
        menu.adjustSize();
        menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        testsupport::renderReference(menu, QString::fromLatin1(QTest::currentDataTag()));
        QStringList texts;
        for (QLabel *label : menu.findChildren<QLabel *>())
            texts << label->text();
        QVERIFY2(texts.contains(plan), qPrintable(texts.join(QLatin1Char('|'))));
        for (const char *row : {"Settings", "Edit Profile", "Billing", "Log Out"})
            QVERIFY(menu.row(QString::fromLatin1(row)));
    }

    void trafficLights()
    {
        WindowTrafficLights lights(false);
        lights.adjustSize();
        lights.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lights));
        const QImage image = testsupport::renderReference(lights, QStringLiteral("traffic-lights"));
        const auto centre = [&lights](QAbstractButton *b) { return b->geometry().center(); };
        const QList<std::pair<QAbstractButton *, QColor>> circles{
            {lights.closeButton(), QColor::fromRgbF(1.0f, 0.37f, 0.33f)},
            {lights.minimiseButton(), QColor::fromRgbF(1.0f, 0.74f, 0.18f)},
            {lights.fullScreenButton(), QColor::fromRgbF(0.16f, 0.80f, 0.25f)}};
        for (const auto &[button, colour] : circles)
            QVERIFY2(testsupport::isNearColour(image.pixelColor(centre(button)), colour, 8),
                     qPrintable(image.pixelColor(centre(button)).name()));
        // Left to right, 8 apart.
        QCOMPARE(lights.minimiseButton()->x() - lights.closeButton()->geometry().right() - 1, 8);
    }

    void employeeEmptyState()
    {
        EmployeeEmptyState page({});
        page.resize(720, 520);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage image = testsupport::renderReference(page, QStringLiteral("employee-empty-state"));
        QVERIFY(!page.newAgentButton()->isEnabled());
        QStringList texts;
        for (QLabel *label : page.findChildren<QLabel *>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{"Meet your next vantorix", "Give an agent a role and start a conversation."}));
        // Centred: the button's middle is the page's.
        QVERIFY(std::abs(page.newAgentButton()->geometry().center().x() - page.width() / 2) <= 1);
        QVERIFY(testsupport::shareNear(image, desktoppalette::accentBlue().lighter(150), 10) > 0.001);
        int newAgent = 0;
        EmployeeEmptyState enabled([&newAgent] { ++newAgent; });
        enabled.show();
        QTest::mouseClick(enabled.newAgentButton(), Qt::LeftButton);
        QCOMPARE(newAgent, 1);
    }
};

VANTORIX_TEST(DesktopReferenceRendersTest)
#include "tst_DesktopReferenceRenders.moc"
