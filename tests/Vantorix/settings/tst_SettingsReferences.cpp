// Reference renders of the settings page and the shared components, offscreen
// with the DejaVu fonts: each pane, the General and Account panes dark, the
// page header with and without its chevron, the search field closed, open and
// focused, the filter chips, the contact card, and the account deletion's
// confirmation on a free and a Pro plan, with each problem line and while the
// request runs. VANTORIX_WRITE_REFERENCES=1
// writes new references (look at them before committing).

#include "ViewModelHarness.h"

#include "Vantorix/floatingbar/views/ReferenceImages.h"
#include "settings/AccountDeletionModel.h"
#include "settings/SettingsPane.h"
#include "settings/components/views/ContactCard.h"
#include "settings/components/views/FilterChip.h"
#include "settings/components/views/SearchIconField.h"
#include "settings/core/SettingsPagesSettings.h"
#include "settings/core/SettingsSectionSlots.h"
#include "settings/pages/views/AccountDeletionSection.h"
#include "settings/pages/views/SettingsPage.h"
#include "settings/views/DesktopPageHeader.h"
#include "support/TestRunner.h"

#include "account/PlanStore.h"
#include "api/APIError.h"
#include "api/AccountDeleteError.h"
#include "insertion/AppSettings.h"
#include "platform/Clock.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QApplication>
#include <algorithm>
#include <QCoroSignal>
#include <QCoroTask>
#include <QCoroTimer>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString settingsReferenceFolder()
{
    return qEnvironmentVariable("VANTORIX_SOURCE_DIR") + QStringLiteral("/tests/Vantorix/settings/reference");
}

QPalette darkSettingsPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 33));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 240));
    dark.setColor(QPalette::Base, QColor(44, 44, 48));
    dark.setColor(QPalette::Text, QColor(235, 235, 240));
    dark.setColor(QPalette::Button, QColor(58, 58, 62));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 240));
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 158));
    return dark;
}

QImage renderOnWindow(QWidget &w, const QSize &size)
{
    w.resize(size);
    w.show();
    QApplication::processEvents();
    return w.grab().toImage();
}

struct ReferencePageRig {
    harness::Harness h;
    AppSettings settings{h.defaults};
    MemoryUrlOpener opener;
    SettingsSectionSlots slots;

    SettingsPageContext context()
    {
        SettingsPageContext c;
        c.defaults = &h.defaults;
        c.viewModel = h.vm.get();
        c.settings = &settings;
        c.opener = &opener;
        c.webSite = QStringLiteral("https://site.example");
        c.slots = &slots;
        c.onClose = [] {};
        c.signOut = [] {};
        c.startsAtLogin = [] { return true; };
        c.systemLanguageTags = [] { return QStringList{QStringLiteral("en-GB")}; };
        c.versionString = [] { return QStringLiteral("1.2.3"); };
        c.checkForUpdates = [] {};
        c.restartApplication = [] {};
        c.resetOnboarding = [] {};
        c.quit = [] {};
        return c;
    }
};

} // namespace

class SettingsReferencesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        QApplication::setFont(font);
    }

    void panes_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<bool>("dark");
        for (const SettingsPane pane : settingspane::all())
            QTest::newRow(qPrintable(settingspane::rawValue(pane))) << settingspane::rawValue(pane) << false;
        QTest::newRow("general dark") << QStringLiteral("general") << true;
        QTest::newRow("account dark") << QStringLiteral("account") << true;
    }
    void panes()
    {
        QFETCH(QString, pane);
        QFETCH(bool, dark);
        if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
            QSKIP("the DejaVu fonts (fonts-dejavu-core) are not installed");
        ReferencePageRig rig;
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, pane);
        rig.h.vm->setUserEmail(QStringLiteral("mia@example.com"));
        SettingsPage page(rig.context());
        if (dark)
            page.setPalette(darkSettingsPalette());
        const QImage image = renderOnWindow(page, {900, 680});
        const QString name = QStringLiteral("pane-%1%2").arg(pane, dark ? QStringLiteral("-dark") : QString());
        const QString difference = referenceimages::check(name, image, settingsReferenceFolder());
        QVERIFY2(difference.isEmpty(), qPrintable(name + QStringLiteral(": ") + difference));
    }

    void components_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("header with chevron") << QStringLiteral("header-chevron");
        QTest::newRow("header without chevron") << QStringLiteral("header-plain");
        QTest::newRow("search closed") << QStringLiteral("search-closed");
        QTest::newRow("search open") << QStringLiteral("search-open");
        QTest::newRow("search focused") << QStringLiteral("search-focused");
        QTest::newRow("chips") << QStringLiteral("chips");
        QTest::newRow("contact card") << QStringLiteral("contact-card");
        QTest::newRow("contact card without number") << QStringLiteral("contact-card-no-number");
    }
    void components()
    {
        QFETCH(QString, name);
        if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
            QSKIP("the DejaVu fonts (fonts-dejavu-core) are not installed");
        QWidget frame;
        auto *layout = new QHBoxLayout(&frame);
        layout->setContentsMargins(16, 16, 16, 16);
        SearchIconField *search = nullptr;
        if (name.startsWith(QLatin1String("header"))) {
            DesktopPageHeader::Fields fields;
            fields.title = QStringLiteral("Dictionary");
            fields.subtitle = QStringLiteral("Words Vantorix should know");
            if (name == QLatin1String("header-chevron")) {
                fields.backLabel = QStringLiteral("Settings");
                fields.backAction = [] {};
            }
            layout->addWidget(new DesktopPageHeader(fields));
        } else if (name.startsWith(QLatin1String("search"))) {
            search = new SearchIconField(QStringLiteral("Search words"), 220);
            layout->addWidget(search);
            layout->addStretch(1);
            if (name != QLatin1String("search-closed"))
                search->setText(QStringLiteral("milk"));
        } else if (name == QLatin1String("chips")) {
            layout->addWidget(new FilterChip(QStringLiteral("All"), true));
            layout->addWidget(new FilterChip(QStringLiteral("Today"), false));
            layout->addWidget(new FilterChip(QStringLiteral("Remove"), false, QStringLiteral("xmark")));
            layout->addStretch(1);
        } else {
            ContactInfo contact;
            contact.firstName = QStringLiteral("Ada");
            contact.lastName = QStringLiteral("Lovelace");
            contact.phoneNumber = name == QLatin1String("contact-card") ? QStringLiteral(" +44 20 7946 0000 ")
                                                                        : QString();
            auto *card = new ContactCard(contact);
            layout->addWidget(card);
            // Shown with the pointer on it, the call button in view.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(card, &enter);
        }
        frame.resize(420, 120);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        if (search && name == QLatin1String("search-focused")) {
            frame.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&frame));
            search->field()->setFocus();
            QTRY_VERIFY(search->hasFieldFocus());
        } else if (search) {
            // The window gives its first field the focus when it shows; the open field rests without it.
            search->field()->clearFocus();
            QVERIFY(!search->hasFieldFocus());
        }
        const QImage image = frame.grab().toImage();
        const QString difference = referenceimages::check(name, image, settingsReferenceFolder());
        QVERIFY2(difference.isEmpty(), qPrintable(name + QStringLiteral(": ") + difference));
    }

    void deletionConfirmation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pro");
        QTest::addColumn<int>("outcome"); // -1: the confirmation before the request
        QTest::newRow("free") << QStringLiteral("deletion-free") << false << -1;
        QTest::newRow("pro") << QStringLiteral("deletion-pro") << true << -1;
        QTest::newRow("paid plan") << QStringLiteral("deletion-paid-plan") << true
                                   << int(AccountDeleteError::Case::paidPlan);
        QTest::newRow("not available") << QStringLiteral("deletion-not-available") << false
                                       << int(AccountDeleteError::Case::notAvailable);
        QTest::newRow("failed") << QStringLiteral("deletion-failed") << false << kDeletionFails;
        QTest::newRow("deleting") << QStringLiteral("deletion-running") << false << kDeletionRuns;
    }
    void deletionConfirmation()
    {
        QFETCH(QString, name);
        QFETCH(bool, pro);
        QFETCH(int, outcome);
        if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
            QSKIP("the DejaVu fonts (fonts-dejavu-core) are not installed");
        ManualClock clock;
        PlanStore plan(PlanStore::Hooks{[pro]() -> QCoro::Task<VantorixSubscription> {
                                            VantorixSubscription subscription;
                                            subscription.plan = pro ? QStringLiteral("pro") : QStringLiteral("free");
                                            co_return subscription;
                                        },
                                        []() -> QCoro::Task<VantorixUsageStatus> { co_return VantorixUsageStatus{}; },
                                        {}},
                       clock);
        QCoro::waitFor(plan.refresh(true));
        QCOMPARE(plan.isPro(), pro);
        QTimer never; // the running request's answer, which never comes
        AccountDeletionModel::Actions actions;
        actions.deleteAccount = [outcome, &never](QString) -> QCoro::Task<bool> {
            if (outcome == kDeletionRuns)
                co_await qCoro(&never, &QTimer::timeout);
            if (outcome == kDeletionFails)
                throw APIError::httpError(500);
            throw AccountDeleteError(AccountDeleteError::Case(outcome));
        };
        actions.removeLocalRecordings = [] {};
        actions.signOut = [] {};
        auto *model = new AccountDeletionModel(QStringLiteral("mia@example.com"), std::move(actions));
        QWidget frame;
        auto *layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(16, 16, 16, 16);
        auto *section = new AccountDeletionSection(model, &plan, QStringLiteral("https://site.example"), {});
        layout->addWidget(section);
        layout->addStretch(1);
        frame.resize(620, 300);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QTest::mouseClick(section->deleteButton(), Qt::LeftButton);
        if (outcome != -1) {
            QTest::mouseClick(section->confirmButton(), Qt::LeftButton);
            if (outcome == kDeletionRuns)
                QTRY_COMPARE(section->confirmButton()->text(), QStringLiteral("Deleting…"));
            else
                QTRY_VERIFY(section->problemLabel()->isVisible());
        }
        // Widgets added to a shown layout appear a turn later, and the layout follows them.
        QTRY_VERIFY(section->findChildren<QLabel *>().size() > 3
                    && std::ranges::all_of(section->findChildren<QLabel *>(), [](QLabel *label) {
                           return label->text().isEmpty() || !label->isHidden();
                       }));
        QApplication::processEvents();
        const QImage image = frame.grab().toImage();
        const QString difference = referenceimages::check(name, image, settingsReferenceFolder());
        QVERIFY2(difference.isEmpty(), qPrintable(name + QStringLiteral(": ") + difference));
    }

private:
    static constexpr int kDeletionFails = 100;
    static constexpr int kDeletionRuns = 101;
};

VANTORIX_TEST(SettingsReferencesTest)
#include "tst_SettingsReferences.moc"
