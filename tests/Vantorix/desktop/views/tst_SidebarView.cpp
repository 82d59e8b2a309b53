// The sidebar drawn offscreen over the shell model: its rows by the
// developer switches, the selected row, the foot by the e-mail, the quick
// row's way into Settings, the profile menu's commands, and the Agents list
// of AI employees in display order.

#include "desktop/DesktopSettings.h"
#include "desktop/DesktopShellModel.h"
#include "desktop/views/ProfileMenu.h"
#include "chat/EmployeeChatStore.h"
#include "desktop/views/SidebarPageRow.h"
#include "desktop/views/SidebarQuickRow.h"
#include "desktop/views/SidebarView.h"
#include "settings/components/views/AccountAvatar.h"
#include "settings/core/AccountProfileStore.h"
#include "settings/views/FocusRingOverlay.h"
#include "settings/views/FocusRingPaint.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

struct SidebarRig {
    ManualClock clock;
    UserDefaults defaults;
    NotificationCenter notifications;
    QString email = QStringLiteral("ada.lovelace@x.org");
    QStringList opened;
    QStringList events;
    DesktopShellModel model{defaults, notifications, clock, DesktopShellModel::Roles{}};
    QTemporaryDir folder;
    EmployeeChatStore employees{folder.path(), clock, clock};
    std::unique_ptr<SidebarView> view;

    SidebarView &make(AccountProfileStore *profile = nullptr)
    {
        SidebarView::Deps d;
        d.profile = profile;
        d.model = &model;
        d.defaults = &defaults;
        d.userEmail = [this] { return email; };
        d.staffAddress = [] { return QStringLiteral("boss@x"); };
        d.openWebPage = [this](const QString &path) { opened << path; };
        d.signOut = [this] { events << QStringLiteral("signed out"); };
        d.chatStore = &employees;
        view = std::make_unique<SidebarView>(std::move(d));
        view->resize(SidebarView::kWidth, 700);
        view->show();
        return *view;
    }
    QStringList rowTitles() const
    {
        QStringList titles;
        for (SidebarPageRow *row : view->pageRows())
            titles << row->text();
        return titles;
    }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    PaintCounter(QWidget *widget, int &count) : m_count(count) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_count;
        return false;
    }

private:
    int &m_count;
};

} // namespace

class SidebarViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A row looks the same pressed: neither the press nor the release draws
    // at once, the click still goes through.
    void rowPressDrawsNothingAtOnce()
    {
        QWidget window;
        auto *row = new SidebarPageRow(QStringLiteral("History"), QString(), &window);
        row->resize(200, 36);
        window.resize(220, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        int paints = 0;
        PaintCounter counter(row, paints);
        int clicks = 0;
        connect(row, &QAbstractButton::clicked, row, [&clicks] { ++clicks; });
        QTest::mousePress(row, Qt::LeftButton);
        QCOMPARE(paints, 0);
        QTest::mouseRelease(row, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QCOMPARE(paints, 0);
        QTRY_VERIFY(paints > 0); // drawn with the next frame
    }

    // Tab reaches a page row, which then wears the focus ring; Return, Enter
    // and Space open its page.
    void keyboardOpensAPageRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }
    void keyboardOpensAPageRow()
    {
        QFETCH(int, key);
        SidebarRig rig;
        SidebarView &view = rig.make();
        new FocusRingOverlay(&view); // as the desktop window has
        QApplication::setActiveWindow(&view);
        QVERIFY(QTest::qWaitForWindowActive(&view));
        SidebarPageRow *row = view.row(QStringLiteral("History"));
        QVERIFY(row);
        const QColor ring = focusring::colour(row);
        const auto ringPixels = [&] {
            const QImage shot = row->grab().toImage().convertToFormat(QImage::Format_RGB32);
            int count = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green())
                            + std::abs(c.blue() - ring.blue())
                        < 60)
                        ++count;
                }
            return count;
        };
        const int unfocused = ringPixels();
        for (int tabs = 0; tabs < 30 && !row->hasFocus(); ++tabs)
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
        QVERIFY(row->hasFocus());
        QVERIFY(focusring::shows(row));
        QVERIFY2(ringPixels() > unfocused + 2 * row->height(),
                 qPrintable(QStringLiteral("%1 ring pixels, %2 before").arg(ringPixels()).arg(unfocused)));
        QVERIFY(rig.model.selectedTab() != AppTab::History);
        QTest::keyClick(row, Qt::Key(key));
        QCOMPARE(rig.model.selectedTab(), AppTab::History);
    }

    void agentsListInDisplayOrder()
    {
        SidebarRig rig;
        settings::write(rig.defaults, desktopsettings::kShowWorkspaceSwitcher, true);
        AIEmployee bo{.id = QStringLiteral("b"), .name = QStringLiteral("Bo")};
        bo.lastMessageAt = rig.clock.now().addSecs(-60);
        bo.unreadCount = 2;
        AIEmployee ada{.id = QStringLiteral("a"), .name = QStringLiteral("Ada")};
        ada.isPinned = true;
        AIEmployee cy{.id = QStringLiteral("c"), .name = QStringLiteral("cy")};
        rig.employees.setEmployees({bo, cy, ada});
        SidebarView &view = rig.make();
        rig.model.select(AppTab::AIEmployee);
        QStringList order;
        for (SidebarPageRow *row : view.employeeRows())
            order << row->objectName();
        QCOMPARE(order, (QStringList{"employee-a", "employee-b", "employee-c"}));
        // The store's first employee shows as selected while none was chosen.
        QVERIFY(view.employeeRows()[1]->isSelected());
        QVERIFY(!view.newAgentButton()->isEnabled()); // no new-employee form yet
        QCOMPARE(view.newAgentButton()->toolTip(), QStringLiteral("Not available yet."));

        rig.model.select(AppTab::Home);
        QVERIFY(view.employeeRows().isEmpty()); // the Transcribe list
        rig.model.select(AppTab::AIEmployee);
        QTest::mouseClick(view.employeeRows()[2], Qt::LeftButton);
        QCOMPARE(rig.employees.selectedEmployeeId(), std::optional<QString>(QStringLiteral("c")));
        QTRY_VERIFY(view.employeeRows().size() == 3 && view.employeeRows()[2]->isSelected());
        QVERIFY(!view.employeeRows()[1]->isSelected());
    }

    void agentsListWithoutEmployees()
    {
        SidebarRig rig;
        settings::write(rig.defaults, desktopsettings::kShowWorkspaceSwitcher, true);
        rig.employees.setEmployees({}); // a new store starts with the built-in roster
        SidebarView &view = rig.make();
        rig.model.select(AppTab::AIEmployee);
        QVERIFY(view.employeeRows().isEmpty());
        QVERIFY(view.newAgentButton());
        QVERIFY(view.findChild<QLabel *>() != nullptr);
        bool caption = false;
        for (QLabel *label : view.findChildren<QLabel *>())
            caption = caption || label->text() == QStringLiteral("Add a vantorix to get started.");
        QVERIFY(caption);
        QCOMPARE(rig.rowTitles(), QStringList{"Settings"});
    }

    void fixedRowsWithoutMore()
    {
        SidebarRig rig;
        SidebarView &view = rig.make();
        QCOMPARE(rig.rowTitles(),
                 (QStringList{"Home", "History", "Meetings", "Playbooks", "Dictionary", "Shortcuts", "Settings"}));
        QVERIFY(!view.moreHeader());
        QCOMPARE(view.row("Settings")->hint(), QStringLiteral("Ctrl+,"));
        QVERIFY(view.row("Home")->isSelected());
        QVERIFY(!view.areaPicker()->isVisibleTo(&view));
    }

    void moreGroupFollowsSwitchesAndPage()
    {
        SidebarRig rig;
        using namespace desktopsettings;
        for (const auto *key : {&kShowRecord, &kShowReader, &kShowChat, &kShowLists, &kShowContacts})
            settings::write(rig.defaults, *key, true);
        SidebarView &view = rig.make();
        QVERIFY(view.moreHeader());
        QCOMPARE(rig.rowTitles().size(), 7); // collapsed
        rig.model.select(AppTab::Reader); // from outside the sidebar: the group opens
        QCOMPARE(rig.rowTitles().mid(7), (QStringList{"Record", "Reader", "Chat", "Lists"})); // not staff: no Contacts
        QVERIFY(view.row("Reader")->isSelected());
        rig.email = QStringLiteral(" BOSS@x ");
        view.refresh();
        QVERIFY(rig.rowTitles().contains("Contacts"));
    }

    void analyticsLightsHome()
    {
        SidebarRig rig;
        SidebarView &view = rig.make();
        rig.model.select(AppTab::Analytics);
        QVERIFY(view.row("Home")->isSelected());
        QTest::mouseClick(view.row("Dictionary"), Qt::LeftButton);
        QCOMPARE(rig.model.selectedTab(), AppTab::Dictionary);
    }

    void pickerSwitchesTheList()
    {
        SidebarRig rig;
        settings::write(rig.defaults, desktopsettings::kShowWorkspaceSwitcher, true);
        SidebarView &view = rig.make();
        QVERIFY(view.areaPicker()->isVisibleTo(&view));
        rig.model.select(AppTab::Workflows);
        QCOMPARE(rig.rowTitles(), (QStringList{"All workflows", "Settings"}));
        QVERIFY(view.row("All workflows")->isSelected());
        settings::write(rig.defaults, desktopsettings::kShowWorkspaceSwitcher, false);
        QTRY_COMPARE(rig.rowTitles().first(), QStringLiteral("Home")); // picker off: the pages
    }

    void footFollowsTheEmail()
    {
        SidebarRig rig;
        rig.email = QStringLiteral("a_b-c@x");
        SidebarView &view = rig.make();
        QCOMPARE(view.accountName(), QStringLiteral("A B"));
        QVERIFY(!view.connectButton());
        QVERIFY(!view.upgradeButton()); // the plan is unknown
        rig.email.clear();
        view.refresh();
        QVERIFY(!view.accountButton());
        QTest::mouseClick(view.connectButton(), Qt::LeftButton);
        QCOMPARE(rig.opened, QStringList{"/vantorix/connect"});
    }

    void accountRowShowsTheProfilesAvatar()
    {
        // A red square served as the photo: the row's picture turns to it.
        QImage red(8, 8, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
        QTemporaryDir photos;
        SidebarRig rig;
        AccountProfileStore profile(rig.defaults, photos.filePath(QStringLiteral("account-photo")),
                                    [png](QUrl) -> QCoro::Task<AccountProfileStore::PhotoAnswer> {
                                        co_return AccountProfileStore::PhotoAnswer{200, png};
                                    });
        SidebarView &view = rig.make(&profile);
        QVERIFY(view.avatar());
        QVERIFY(view.accountButton()->isAncestorOf(view.avatar()));
        QCOMPARE(view.avatar()->initial(), QStringLiteral("A")); // no name yet: the e-mail's letter
        QVERIFY(!view.avatar()->showsPhoto());

        profile.update(QStringLiteral("Grace"), QStringLiteral("Hopper"),
                       QStringLiteral("https://pictures.example/grace.png"));
        QTRY_VERIFY(view.avatar() && view.avatar()->showsPhoto());
        QCOMPARE(view.accountName(), QStringLiteral("Grace Hopper"));
        const QImage drawn = view.avatar()->grab().toImage();
        QCOMPARE(drawn.pixelColor(drawn.width() / 2, drawn.height() / 2), QColor(Qt::red));

        rig.email.clear(); // signed out: the connect button, no picture
        view.refresh();
        QVERIFY(!view.avatar());
    }

    void quickRowOpensSettingsPanes()
    {
        SidebarRig rig;
        SidebarView &view = rig.make();
        QTest::mouseClick(view.quickRow()->shortcutsButton(), Qt::LeftButton);
        QCOMPARE(rig.model.selectedTab(), AppTab::Settings);
        QCOMPARE(settings::read(rig.defaults, desktopsettings::kSettingsPane), QStringLiteral("shortcuts"));
        rig.model.closeSettings();
        QTest::mouseClick(view.quickRow()->designButton(), Qt::LeftButton);
        QCOMPARE(settings::read(rig.defaults, desktopsettings::kSettingsPane), QStringLiteral("general"));
        QVERIFY(view.quickRow()->designButton()->toolTip().startsWith(QStringLiteral("Design: Island")));
    }

    void quickRowDropsTheChatKeysWhenNarrow()
    {
        UserDefaults defaults;
        SidebarQuickRow row({}, {});
        row.setShortcuts(VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Dictation, defaults),
                         VoiceHotkeyShortcut::load(VoiceHotkeyTarget::Chat, defaults));
        row.resize(120, 40);
        row.show();
        QTRY_COMPARE(row.arrangement(), 1);
        row.resize(600, 40);
        QTRY_COMPARE(row.arrangement(), 3);
    }

    void profileMenuCommands()
    {
        SidebarRig rig;
        SidebarView &view = rig.make();
        view.openProfileMenu();
        QVERIFY(view.profileMenu());
        QTest::mouseClick(view.profileMenu()->row("Edit Profile"), Qt::LeftButton);
        QCOMPARE(rig.opened, QStringList{"/vantorix/dashboard"});
        QTRY_VERIFY(!view.profileMenu());
        view.openProfileMenu();
        QTest::mouseClick(view.profileMenu()->row("Settings"), Qt::LeftButton);
        QTRY_VERIFY(!view.profileMenu());
        QCOMPARE(rig.model.selectedTab(), AppTab::Settings);
        view.openProfileMenu();
        QTest::mouseClick(view.profileMenu()->row("Log Out"), Qt::LeftButton);
        QCOMPARE(rig.events, QStringList{"signed out"});
        QTRY_VERIFY(!view.profileMenu());
    }

    // The profile menu from the keyboard: the arrow keys move through its
    // commands (round from the last to the first), Return runs the one the
    // keyboard is on.
    void profileMenuAnswersTheKeys_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("runs");
        const int down = Qt::Key_Down, up = Qt::Key_Up, enter = Qt::Key_Return;
        QTest::newRow("first") << QList<int>{down, enter} << QStringLiteral("settings");
        QTest::newRow("second") << QList<int>{down, down, enter} << QStringLiteral("/vantorix/dashboard");
        QTest::newRow("down and back") << QList<int>{down, down, down, up, int(Qt::Key_Enter)}
                                       << QStringLiteral("/vantorix/dashboard");
        QTest::newRow("up to the last") << QList<int>{up, enter} << QStringLiteral("signed out");
        QTest::newRow("round past the last") << QList<int>{up, down, enter} << QStringLiteral("settings");
    }
    void profileMenuAnswersTheKeys()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, runs);
        SidebarRig rig;
        SidebarView &view = rig.make();
        view.openProfileMenu();
        QPointer<ProfileMenu> menu = view.profileMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        for (int key : keys) {
            QVERIFY(menu);
            QWidget *target = menu->focusWidget() ? menu->focusWidget() : menu.data();
            QTest::keyClick(target, Qt::Key(key));
        }
        QTRY_VERIFY(!view.profileMenu());
        QStringList ran = rig.opened + rig.events;
        if (rig.model.selectedTab() == AppTab::Settings)
            ran << QStringLiteral("settings");
        QCOMPARE(ran, QStringList{runs});
    }
};

VANTORIX_TEST(SidebarViewTest)
#include "tst_SidebarView.moc"
