// The settings page over a view model and memory settings: which pane it
// opens, the sections other subsystems supply in their panes, Escape from
// the inside out, and the switches that write their keys.

#include "ViewModelHarness.h"

#include "settings/core/SettingsPagesSettings.h"
#include "settings/core/SettingsSectionSlots.h"
#include "settings/pages/views/AccountDeletionSection.h"
#include "settings/pages/views/SettingsPage.h"
#include "settings/pages/views/SettingsPaneRow.h"
#include "settings/views/DesktopPageHeader.h"
#include "settings/views/SettingsPickerRowWithLabels.h"
#include "settings/views/SettingsRow.h"
#include "settings/views/SettingsSwitch.h"
#include "support/TestRunner.h"

#include "insertion/AppSettings.h"
#include "platform/memory/MemoryUrlOpener.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QComboBox>
#include <QTest>

namespace {

struct PageRig {
    harness::Harness h;
    AppSettings settings{h.defaults};
    MemoryUrlOpener opener;
    SettingsSectionSlots slots;
    int closes = 0;
    int signOuts = 0;
    bool startsAtLogin = false;
    QStringList deletions;

    SettingsPageContext context()
    {
        SettingsPageContext c;
        c.defaults = &h.defaults;
        c.viewModel = h.vm.get();
        c.settings = &settings;
        c.opener = &opener;
        c.webSite = "https://site.example";
        c.slots = &slots;
        c.onClose = [this] { ++closes; };
        c.signOut = [this] { ++signOuts; };
        c.startsAtLogin = [this] { return startsAtLogin; };
        c.deleteAccount = [this](QString confirm) -> QCoro::Task<bool> {
            deletions << confirm;
            QTimer stall; // a request that never answers while the test runs
            stall.start(3600 * 1000);
            co_await qCoro(&stall, &QTimer::timeout);
            co_return false;
        };
        c.versionString = [] { return QStringLiteral("1.2.3"); };
        return c;
    }
};

QStringList notAvailableNotes(QWidget *w)
{
    QStringList found;
    for (QLabel *l : w->findChildren<QLabel *>("settings-not-available"))
        found << l->text();
    return found;
}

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

class SettingsPageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each pane row draws its pane's own symbol, from the program's icons,
    // in the frame before its title.
    void paneRowsDrawTheirSymbols()
    {
        QList<QImage> frames;
        for (SettingsPane pane : settingspane::all()) {
            SettingsPaneRow row(pane, false);
            row.resize(220, 40);
            QImage image(row.size(), QImage::Format_ARGB32);
            image.fill(Qt::white);
            row.render(&image);
            const QImage frame = image.copy(QRect(16, 8, 24, 24));
            int ink = 0;
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    ink += qGray(frame.pixel(x, y)) < 200 ? 1 : 0;
            QVERIFY2(ink > 20, qPrintable(settingspane::title(pane)));
            QVERIFY2(!frames.contains(frame), qPrintable(settingspane::title(pane) + " draws another pane's symbol"));
            frames << frame;
        }
    }

    // A pane row looks the same pressed: neither the press nor the release
    // draws at once, the click still opens the pane.
    void rowPressDrawsNothingAtOnce()
    {
        PageRig rig;
        SettingsPage page(rig.context());
        page.resize(900, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCoreApplication::processEvents();
        SettingsPaneRow *row = page.row(SettingsPane::General);
        int paints = 0;
        PaintCounter counter(row, paints);
        QTest::mousePress(row, Qt::LeftButton);
        QCOMPARE(paints, 0);
        QTest::mouseRelease(row, Qt::LeftButton);
        QCOMPARE(page.pane(), SettingsPane::General);
        QCOMPARE(paints, 0);
        QTRY_VERIFY(paints > 0);
    }

    void opensOnTheStoredPane_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << QString() << "Shortcuts";
        QTest::newRow("a title") << "Shortcuts"
                                 << "Shortcuts";
        QTest::newRow("general") << "general"
                                 << "General";
    }
    void opensOnTheStoredPane()
    {
        QFETCH(QString, stored);
        QFETCH(QString, title);
        PageRig rig;
        if (!stored.isNull())
            rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, stored);
        SettingsPage page(rig.context());
        QCOMPARE(page.header()->title(), title);
        QVERIFY(page.row(page.pane())->isSelected());
    }

    void anotherPartOfTheProgramOpensAPane()
    {
        PageRig rig;
        SettingsPage page(rig.context());
        page.model().open(SettingsRequest{SettingsPane::Permissions});
        QCOMPARE(rig.h.defaults.string("vantorix.settingsPane"), std::optional<QString>("permissions"));
        QCOMPARE(page.pane(), SettingsPane::Permissions);
        QCOMPARE(page.header()->title(), QStringLiteral("Permissions"));
        page.row(SettingsPane::Developer)->click();
        QCOMPARE(rig.h.defaults.string("vantorix.settingsPane"), std::optional<QString>("developer"));
        QVERIFY(!page.row(SettingsPane::Permissions)->isSelected());
    }

    void slotsSitInTheirPanes()
    {
        PageRig rig;
        rig.slots.set(SettingsSlot::Clipboard, [] {
            auto *w = new QLabel("clipboard section");
            w->setObjectName("clipboard-section");
            return w;
        });
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "paste");
        SettingsPage page(rig.context());
        QVERIFY(page.paneBody()->findChild<QLabel *>("clipboard-section"));
        QVERIFY(notAvailableNotes(page.paneBody()).isEmpty());
        page.selectPane(SettingsPane::Meetings);
        QCOMPARE(notAvailableNotes(page.paneBody()), QStringList{"Not available yet."});
        page.selectPane(SettingsPane::ReadAloud);
        QCOMPARE(notAvailableNotes(page.paneBody()), QStringList{"Not available yet."});
    }

    void enginesThatCannotRunHereAreGreyedOut_data()
    {
        QTest::addColumn<bool>("readinessWired");
        QTest::addColumn<QStringList>("usable");
        QTest::newRow("no readiness: the service alone") << false << QStringList{"server"};
        QTest::newRow("a daemon engine ready") << true << QStringList{"server", "moonshine"};
    }
    void enginesThatCannotRunHereAreGreyedOut()
    {
        QFETCH(bool, readinessWired);
        QFETCH(QStringList, usable);
        PageRig rig;
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "language");
        SettingsPageContext c = rig.context();
        if (readinessWired)
            c.isEngineUsable = [](const QString &code) { return code == QLatin1String("moonshine"); };
        SettingsPage page(c);
        auto *engines = page.paneBody()->findChild<SettingsPickerRowWithLabels *>("settings-local-engine");
        QVERIFY(engines);
        QCOMPARE(engines->options().size(), 6);
        QStringList enabled;
        for (const auto &option : engines->options())
            if (engines->isOptionEnabled(option.first))
                enabled << option.first;
        QCOMPARE(enabled, usable);
    }

    // An engine that cannot run on this computer is greyed out with why; the
    // others keep their names.
    void anEngineThatCannotRunSaysWhy()
    {
        PageRig rig;
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "language");
        SettingsPageContext c = rig.context();
        c.isEngineUsable = [](const QString &code) { return code == QLatin1String("whisperTurbo"); };
        c.engineUnavailableReason = [](const QString &code) {
            return code == QLatin1String("whisperKit") ? QStringLiteral("it needs Core ML, which Linux does not have")
                                                       : QString();
        };
        SettingsPage page(c);
        auto *engines = page.paneBody()->findChild<SettingsPickerRowWithLabels *>("settings-local-engine");
        QVERIFY(engines);
        QVERIFY(!engines->isOptionEnabled("whisperKit"));
        QVERIFY(engines->isOptionEnabled("whisperTurbo"));
        auto *picker = engines->findChild<QComboBox *>();
        QVERIFY(picker);
        // A short text in the list; the reason is the item's tooltip.
        QCOMPARE(picker->itemText(picker->findData("whisperKit")),
                 QString::fromUtf8("WhisperKit (CoreML) — Not available on this computer"));
        QCOMPARE(picker->itemData(picker->findData("whisperKit"), Qt::ToolTipRole).toString(),
                 QString("Not available on this computer: it needs Core ML, which Linux does not have"));
        QCOMPARE(picker->itemText(picker->findData("whisperTurbo")), QString("Whisper large-v3 turbo (torch)"));
    }

    // The voice of spoken answers: a voice that cannot run here is greyed with
    // why (the stored one stays shown as chosen); choosing another stores it.
    void answerVoicesThatCannotRunHereSayWhy_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen"); // empty: nothing chosen
        QTest::newRow("the default cannot run here") << "kokoro"
                                                     << "flite";
        QTest::newRow("the system voice chosen") << "native"
                                                 << "native";
        QTest::newRow("a greyed voice is stored") << "piper"
                                                  << "";
    }
    void answerVoicesThatCannotRunHereSayWhy()
    {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        PageRig rig;
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "language");
        rig.settings.setAgentTTSEngine(stored);
        SettingsPageContext c = rig.context();
        c.voices = [] {
            return QList<QPair<QString, QString>>{{"native", "System voice (speech-dispatcher)"},
                                                  {"flite", "Flite kal16 (on this computer)"},
                                                  {"kokoro", "Kokoro (local)"},
                                                  {"piper", "Piper (local)"}};
        };
        c.voiceUnavailableReason = [](const QString &code) {
            return code == QLatin1String("kokoro") || code == QLatin1String("piper")
                ? code + QStringLiteral(" needs the ONNX runtime")
                : QString();
        };
        SettingsPage page(c);
        auto *voices = page.paneBody()->findChild<SettingsPickerRowWithLabels *>("settings-answer-voice");
        QVERIFY(voices);
        QCOMPARE(voices->selection(), stored);
        auto *picker = voices->findChild<QComboBox *>();
        QVERIFY(picker);
        QVERIFY(!voices->isOptionEnabled("kokoro"));
        QVERIFY(!voices->isOptionEnabled("piper"));
        QVERIFY(voices->isOptionEnabled("native"));
        QVERIFY(voices->isOptionEnabled("flite"));
        QCOMPARE(picker->itemText(picker->findData("kokoro")),
                 QString::fromUtf8("Kokoro (local) — Not available on this computer"));
        QCOMPARE(picker->itemData(picker->findData("kokoro"), Qt::ToolTipRole).toString(),
                 QString("Not available on this computer: kokoro needs the ONNX runtime"));
        // The stored voice that cannot run here says why on a line of its own, whole.
        QLabel *reason = voices->reasonLine();
        QVERIFY(reason);
        if (stored == QLatin1String("native")) {
            QVERIFY(reason->isHidden());
        } else {
            QVERIFY(!reason->isHidden());
            QCOMPARE(reason->text(),
                     QString("Not available on this computer: ") + stored + QString(" needs the ONNX runtime."));
            QVERIFY(reason->wordWrap());
        }
        QCOMPARE(picker->itemText(picker->findData("flite")), QString("Flite kal16 (on this computer)"));
        if (!chosen.isEmpty()) {
            Q_EMIT picker->activated(picker->findData(chosen));
            QCOMPARE(rig.settings.agentTTSEngine(), chosen);
            QCOMPARE(rig.h.defaults.string("agentTTSEngine"), std::optional<QString>(chosen));
        }
        // Without voices to offer, the row is left out.
        c.voices = {};
        SettingsPage bare(c);
        QVERIFY(!bare.paneBody()->findChild<SettingsPickerRowWithLabels *>("settings-answer-voice"));
    }

    void barDesignTilesStoreAndReport_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("clicked");
        QTest::newRow("another design") << "notch"
                                        << "glow";
        QTest::newRow("the stored one again") << "bottom"
                                              << "bottom";
    }
    void barDesignTilesStoreAndReport()
    {
        QFETCH(QString, stored);
        QFETCH(QString, clicked);
        PageRig rig;
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "general");
        rig.h.defaults.setString("vantorix.floatingBar.placement", stored);
        QStringList chosen;
        SettingsPageContext c = rig.context();
        c.barPlacementChosen = [&chosen](const QString &placement) { chosen << placement; };
        SettingsPage page(c);
        const auto tiles = page.paneBody()->findChildren<QPushButton *>(QRegularExpression("^bar-design-"));
        QCOMPARE(tiles.size(), 3);
        auto *tile = page.paneBody()->findChild<QPushButton *>("bar-design-" + clicked);
        QVERIFY(page.paneBody()->findChild<QPushButton *>("bar-design-" + stored)->isChecked());
        tile->click();
        QCOMPARE(rig.h.defaults.string("vantorix.floatingBar.placement"), std::optional<QString>(clicked));
        QCOMPARE(chosen, QStringList{clicked});
        for (QPushButton *t : tiles)
            QCOMPARE(t->isChecked(), t == tile);
    }

    void escapeGoesInnermostFirst()
    {
        PageRig rig;
        rig.h.vm->setUserEmail("me@example.com");
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "account");
        SettingsPage page(rig.context());
        auto *deletion = page.paneBody()->findChild<AccountDeletionSection *>();
        QVERIFY(deletion);
        deletion->deleteButton()->click();
        deletion->confirmButton()->click();
        deletion->confirmButton()->click();
        QCOMPARE(rig.deletions, QStringList{"me@example.com"});
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(rig.closes, 0); // the running deletion holds the page
        QVERIFY(!deletion->cancelButton()->isEnabled());
        QCOMPARE(deletion->confirmButton()->text(), QStringLiteral("Deleting…"));
    }

    void escapeClosesAnOpenConfirmationThenThePage()
    {
        PageRig rig;
        rig.h.vm->setUserEmail("me@example.com");
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "account");
        SettingsPage page(rig.context());
        auto *deletion = page.paneBody()->findChild<AccountDeletionSection *>();
        deletion->deleteButton()->click();
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(rig.closes, 0);
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(rig.closes, 1);
    }

    void accountPaneWithoutAnAddressHasNoDeletion()
    {
        PageRig rig;
        rig.h.vm->setUserEmail("");
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "account");
        SettingsPage page(rig.context());
        QVERIFY(!page.paneBody()->findChild<AccountDeletionSection *>());
        page.paneBody()->findChild<QPushButton *>("settings-billing")->click();
        QCOMPARE(rig.opener.opened, QList<QUrl>{QUrl("https://site.example/vantorix/billing")});
        page.paneBody()->findChild<QPushButton *>("settings-log-out")->click();
        QCOMPARE(rig.signOuts, 1);
    }

    void staffGateShowsTheContactsSwitch_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("shown");
        QTest::newRow("staff") << "staff@example.com" << true;
        QTest::newRow("case and spaces") << "  Staff@Example.com\n" << true;
        QTest::newRow("someone else") << "me@example.com" << false;
        QTest::newRow("signed out") << "" << false;
    }
    void staffGateShowsTheContactsSwitch()
    {
        QFETCH(QString, email);
        QFETCH(bool, shown);
        PageRig rig;
        rig.h.defaults.setString(settingspagessettings::kStaffAccountEmail.name, "staff@example.com");
        rig.h.vm->setUserEmail(email);
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "developer");
        SettingsPage page(rig.context());
        QCOMPARE(page.paneBody()->findChild<SettingsRow *>("settings-dev-showContacts") != nullptr, shown);
        auto *chat = page.paneBody()->findChild<SettingsRow *>("settings-dev-showChat");
        chat->switchButton()->click();
        QCOMPARE(rig.h.defaults.boolValue("vantorix.dev.showChat"), true);
    }

    void startAtLoginShowsTheSystemState()
    {
        PageRig rig;
        rig.startsAtLogin = true;
        rig.h.loginItems.setStatus(LoginItemService::Status::Enabled);
        rig.h.defaults.setString(settingspagessettings::kSettingsPane.name, "general");
        SettingsPage page(rig.context());
        auto *row = page.paneBody()->findChild<SettingsRow *>("settings-start-at-login");
        QVERIFY(row->isOn());
        row->switchButton()->click();
        QVERIFY(!rig.h.vm->autoStartEnabled());
        QVERIFY(rig.h.loginItems.unregisterCalls >= 1);
    }
};

VANTORIX_TEST(SettingsPageTest)
#include "tst_SettingsPage.moc"
