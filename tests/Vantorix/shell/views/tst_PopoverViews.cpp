// The popover's content and the status menu on a real view model, rendered
// offscreen: which rows show for which state, the tier picker and the model
// slider recording the choice, the copy confirmation, the badge.

#include "app/AppServices.h"
#include "shell/views/FocusRing.h"
#include "shell/views/FooterView.h"
#include "shell/views/LastDictationRow.h"
#include "shell/views/MenuBarView.h"
#include "shell/views/MenuLanguagesRow.h"
#include "shell/views/MenuPickerRow.h"
#include "shell/views/ModelStopsMenuView.h"
#include "shell/views/ModelTierPicker.h"
#include "transcription/views/TranscriptionModelPicker.h"
#include "shell/views/PopoverWindow.h"
#include "shell/views/QuickSettingsView.h"
#include "shell/views/StatusIconArt.h"
#include "shell/views/StatusMenu.h"

#include "foundation/TranscriptionEngines.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "insertion/AppSettings.h"
#include "hotkeys/views/ShortcutKeyButton.h"
#include "hotkeys/views/ShortcutKeyEditor.h"
#include "hotkeys/views/ShortcutKeycaps.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "support/TakeStateDriver.h"

#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/UserDefaults.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

namespace {
// A view model on the test's memory platform, telling the given centre.
std::unique_ptr<ContentViewModel> makeViewModel(platform::MemoryServices &services, NotificationCenter &notifications)
{
    ContentViewModel::Services s;
    s.defaults = &services.defaults();
    s.clock = &services.clock();
    s.scheduler = &services.clock();
    s.notifications = &notifications;
    s.fetchModelCatalog = false;
    return std::make_unique<ContentViewModel>(std::move(s));
}
}

class PopoverViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInTestDecidesTheContent_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<QString>("text");
        QTest::newRow("signed out") << false << true << "";
        QTest::newRow("signed in, no Accessibility") << true << false << "";
        QTest::newRow("signed in with a last dictation") << true << true << "  buy milk\n";
        QTest::newRow("signed in, last take an error") << true << true << "Server error 500";
    }
    void signInTestDecidesTheContent()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, accessibility);
        QFETCH(QString, text);
        platform::MemoryServices services;
        NotificationCenter center;
        auto vm = makeViewModel(services, center);
        TakeStateDriver(*vm).setAccessibilityGranted(accessibility);
        TakeStateDriver(*vm).setTranscriptionText(text);
        int opened = 0;
        MenuBarView view(vm.get(), services.defaults(), services.clock(), [&] { ++opened; });
        view.isSignedIn = [signedIn] { return signedIn; };
        view.versionString = QStringLiteral("0.1.0");
        view.rebuild();
        view.show();
        QCOMPARE(view.showsSignedIn(), signedIn);
        if (!signedIn) {
            QVERIFY(view.signInButton());
            static_cast<QPushButton *>(view.signInButton())->click();
            QCOMPARE(opened, 1);
            return;
        }
        QCOMPARE(view.showsAccessibilityBanner(), !accessibility);
        QCOMPARE(view.lastDictationRow() != nullptr, text.trimmed() == QLatin1String("buy milk"));
        if (view.lastDictationRow())
            QCOMPARE(view.lastDictationRow()->text(), QStringLiteral("buy milk"));
        QCOMPARE(view.footer()->versionText(), QStringLiteral("v0.1.0"));
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTest::keyClick(&view, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(opened, 1);
        // A take switches the header to "Listening"; its end brings the key back.
        TakeStateDriver(*vm).setIsRecording(true);
        QVERIFY(view.showsListening());
        TakeStateDriver(*vm).setIsRecording(false);
        QVERIFY(!view.showsListening());
        view.grab().save(QStringLiteral("%1/popover-%2.png")
                             .arg(testsupport::sandboxRoot(), QTest::currentDataTag())
                             .replace(' ', '_'));
    }

    void keyChipsOpenOneEditorAtATime()
    {
        platform::MemoryServices services;
        NotificationCenter center;
        auto vm = makeViewModel(services, center);
        NotificationCenter notifications;
        VoiceHotkeyStore store(services.defaults());
        MenuBarView view(vm.get(), services.defaults(), services.clock(), {});
        view.isSignedIn = [] { return true; };
        view.hotkeys = &store;
        view.rebuild();
        // The header names the key the user holds, as keycaps.
        QVERIFY(view.dictationKeyChip());
        QCOMPARE(view.dictationKeyChip()->keycaps()->labels(), QStringList{"Right Ctrl"});
        QVERIFY(!view.dictationKeyEditor());
        QuickSettingsView *quick = view.quickSettings();
        QVERIFY(quick->chatKeyChip());
        QCOMPARE(quick->chatKeyChip()->keycaps()->labels(), (QStringList{"Right Ctrl", "Shift"}));

        QTest::mouseClick(view.dictationKeyChip(), Qt::LeftButton);
        QTRY_VERIFY(view.dictationKeyEditor());
        QCOMPARE(view.editingKeys(), std::optional(VoiceHotkeyTarget::Dictation));
        // The chat chip closes the dictation editor and opens its own, with the chat switch.
        QTest::mouseClick(view.quickSettings()->chatKeyChip(), Qt::LeftButton);
        QTRY_COMPARE(view.editingKeys(), std::optional(VoiceHotkeyTarget::Chat));
        QVERIFY(!view.dictationKeyEditor());
        QVERIFY(view.quickSettings()->chatKeyEditor());
        // Turning chat off in the editor marks the chip off.
        vm->preferences().setChatModeEnabled(false);
        QTRY_VERIFY(view.quickSettings()->chatKeyChip()->isOff());
        // Closing the popover leaves no editor for the next opening.
        view.stopEditingKeys();
        QVERIFY(!view.editingKeys());
        QVERIFY(!view.quickSettings()->chatKeyEditor());
    }

    // An editor opened in the popover gets the height its texts need: the
    // popover grows, nothing in it is squeezed.
    void keyEditorsShowTheirTextsWhole_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::newRow("dictation keys") << false;
        QTest::newRow("chat keys") << true;
    }
    void keyEditorsShowTheirTextsWhole()
    {
        QFETCH(bool, chat);
        platform::MemoryServices services;
        NotificationCenter center;
        auto vm = makeViewModel(services, center);
        NotificationCenter notifications;
        VoiceHotkeyStore store(services.defaults());
        auto *view = new MenuBarView(vm.get(), services.defaults(), services.clock(), {});
        view->isSignedIn = [] { return true; };
        view->hotkeys = &store;
        PopoverWindow popover(view);
        popover.setAttribute(Qt::WA_DontShowOnScreen);
        popover.show();
        QWidget *chip = chat ? static_cast<QWidget *>(view->quickSettings()->chatKeyChip())
                             : static_cast<QWidget *>(view->dictationKeyChip());
        QTest::mouseClick(chip, Qt::LeftButton);
        QWidget *editor = nullptr;
        QTRY_VERIFY((editor = chat ? static_cast<QWidget *>(view->quickSettings()->chatKeyEditor())
                                   : static_cast<QWidget *>(view->dictationKeyEditor())));
        QTRY_VERIFY(editor->isVisible());
        QCoreApplication::processEvents();
        for (QWidget *w : popover.findChildren<QWidget *>()) {
            if (!w->isVisible() || !w->layout())
                continue;
            const QSize needs = w->minimumSizeHint();
            const int needsHeight = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : needs.height();
            QVERIFY2(w->width() >= needs.width() && w->height() >= needsHeight,
                     qPrintable(QStringLiteral("%1 is %2×%3 px, needs %4×%5")
                                    .arg(QString::fromLatin1(w->metaObject()->className()))
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(needs.width())
                                    .arg(needsHeight)));
        }
        for (QLabel *label : editor->findChildren<QLabel *>()) {
            const int needs = label->hasHeightForWidth() ? label->heightForWidth(label->width())
                                                         : label->sizeHint().height();
            QVERIFY2(label->width() >= label->minimumSizeHint().width() && label->height() >= needs,
                     qPrintable(label->text()));
        }
    }

    void copyConfirmsForOneAndAHalfSeconds()
    {
        platform::MemoryServices services;
        LastDictationRow row(services.clock());
        row.setText(
            QStringLiteral("three long lines of text that go on and on and on well past two lines of the card"));
        row.resize(300, 60);
        row.copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), row.text());
        QVERIFY(row.copied());
        services.clock().advance(1000);
        row.copyButton()->click(); // does not extend the first confirmation
        services.clock().advance(400);
        QVERIFY(!row.copied());
        QCOMPARE(row.copyButton()->toolTip(), QStringLiteral("Copy"));
    }

    // The card's first line ends between two words at every width; only a
    // word wider than the line is cut, and a line break is kept.
    void lastDictationWrapsBetweenWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wholeWords");
        QTest::newRow("a sentence") << "please buy milk and bread on the way home and call the dentist tomorrow"
                                    << true;
        QTest::newRow("a line break") << "buy milk\nand bread" << true;
        QTest::newRow("one long word") << QString(60, QLatin1Char('m')) << false;
    }

    void lastDictationWrapsBetweenWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, wholeWords);
        platform::MemoryServices services;
        LastDictationRow row(services.clock());
        row.setText(text);
        row.setAttribute(Qt::WA_DontShowOnScreen);
        row.show();
        for (int width = 140; width <= 420; width += 3) {
            row.resize(width, 60);
            const QString first = row.shownText().section(QLatin1Char('\n'), 0, 0);
            const QString at = QStringLiteral("at width %1: \"%2\"").arg(width).arg(row.shownText());
            QVERIFY2(!first.isEmpty() && text.startsWith(first), qPrintable(at));
            if (wholeWords)
                QVERIFY2(first.size() == text.size() || text.at(first.size()).isSpace(), qPrintable(at));
        }
    }

    // Three tiers, whatever the catalogue's stops: each a model, named in the
    // tooltips; every choice is recorded, also the one already made.
    void tierPickerRecordsEveryChoice()
    {
        platform::MemoryServices services;
        UserDefaults &d = services.defaults();
        ModelTierPicker picker(d);
        picker.resize(300, 65);
        const QList<QPair<QString, QString>> tiers{
            {"Fast", "vx-qwen3-asr-fast"}, {"Balanced", "gpt-transcribe"}, {"Smart", "microsoft/mai-transcribe-2"}};
        QCOMPARE(picker.stops(), tiers);
        QVERIFY(TranscriptionModelPickerModel::defaultStops(d).size() != 3); // the catalogue's are not the tiers
        QString written;
        QObject::connect(&picker, &ModelTierPicker::tierSelected, &picker,
                         [&](const QString &code) { written = code; });
        picker.setSelection(QStringLiteral("custom/other"));
        QCOMPARE(picker.selectedIndex(), 1); // shown on Balanced, untouched
        QCOMPARE(picker.selection(), QStringLiteral("custom/other"));
        QCOMPARE(picker.toolTip(), QStringLiteral("GPT transcription"));
        QCOMPARE(picker.toolTipAt(QPointF(6, 54)), QStringLiteral("Qwen Fast")); // "Fast", at the leading edge
        QCOMPARE(picker.toolTipAt(QPointF(294, 54)), QStringLiteral("Microsoft MAI-Transcribe 2"));
        picker.show();
        QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(150, 54)); // "Balanced", centred
        QCOMPARE(written, QStringLiteral("gpt-transcribe"));
        QCOMPARE(d.string("selectedModel").value_or(QString()), QStringLiteral("gpt-transcribe"));
        QVERIFY(d.boolValue("userOverrodeSelectedModel"));
        // Clicking it again records it again.
        d.remove("selectedModel");
        QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(150, 54));
        QCOMPARE(d.string("selectedModel").value_or(QString()), QStringLiteral("gpt-transcribe"));
        picker.setFocus();
        QTest::keyClick(&picker, Qt::Key_Up);
        QCOMPARE(picker.selection(), QStringLiteral("microsoft/mai-transcribe-2"));
        QVERIFY(picker.keyboardAdjusting());
        QTest::keyClick(&picker, Qt::Key_Right); // stays on the last, recorded again
        QCOMPARE(picker.selectedIndex(), 2);
        d.remove("selectedModel");
        QTest::keyClick(&picker, Qt::Key_Right);
        QCOMPARE(d.string("selectedModel").value_or(QString()), QStringLiteral("microsoft/mai-transcribe-2"));
        QTest::keyClick(&picker, Qt::Key_Down);
        QCOMPARE(picker.selection(), QStringLiteral("gpt-transcribe"));
        // A drag released beyond the leading end selects Fast and ends keyboard adjusting.
        QVERIFY(picker.keyboardAdjusting());
        QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(150, 17));
        QTest::mouseMove(&picker, QPoint(-30, 17));
        QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(-30, 17));
        QCOMPARE(picker.selectedIndex(), 0);
        QCOMPARE(picker.selection(), QStringLiteral("vx-qwen3-asr-fast"));
        QVERIFY(!picker.keyboardAdjusting());
        QCOMPARE(picker.toolTip(), QStringLiteral("Qwen Fast"));
    }

    void modelSliderInTheMenu()
    {
        QStringList chosen;
        ModelStopsMenuView view(
            {{"Groq", "groq-whisper-v3-turbo"}, {"GPT", "gpt-transcribe"}, {"Qwen", "vx-qwen3-asr-fast"}},
            QStringLiteral("vx-qwen3-asr-fast"), [&](const QString &c) { chosen << c; });
        QCOMPARE(view.highlightedIndex(), 2);
        QVERIFY(view.showsKnob());
        QCOMPARE(view.sliderValue(), 2);
        view.labels().at(2)->click(); // already selected: nothing
        QCOMPARE(chosen, QStringList{});
        view.select(0);
        QCOMPARE(chosen, QStringList{"groq-whisper-v3-turbo"});
        ModelStopsMenuView none({{"A", "a"}, {"B", "b"}}, QStringLiteral("zzz"),
                                [&](const QString &c) { chosen << c; });
        QVERIFY(!none.showsKnob());
        QCOMPARE(none.sliderValue(), 0);
        none.labels().at(0)->click();
        QCOMPARE(chosen.last(), QStringLiteral("a"));
        QVERIFY(none.showsKnob());
    }

    void statusMenuFollowsTheSliderWhileOpen()
    {
        platform::MemoryServices services;
        AppServices app(services.services());
        auto vm = makeViewModel(services, app.notifications());
        StatusMenu menu(vm.get(), {}, {app.transcriptionServices(), app.unsent()});
        menu.isSignedIn = [] { return true; };
        std::unique_ptr<QMenu> built(menu.makeMenu());
        QAction *model = nullptr;
        ModelStopsMenuView *slider = nullptr;
        for (QAction *a : built->actions()) {
            if (a->text().startsWith(QLatin1String("Model\t")))
                model = a;
            if (auto *w = qobject_cast<QWidgetAction *>(a))
                if (auto *v = qobject_cast<ModelStopsMenuView *>(w->defaultWidget()))
                    slider = v;
        }
        QVERIFY(model && slider);
        slider->select(0);
        QCOMPARE(vm->selectedModel(), slider->selected());
        QCOMPARE(model->text(), QStringLiteral("Model\t") + statusmenu::modelValue(menu.currentState()));
        for (QAction *a : model->menu()->actions())
            if (a->data().typeId() == QMetaType::QString)
                QCOMPARE(a->isChecked(), a->data().toString() == slider->selected());
        QStringList texts;
        for (QAction *a : built->actions())
            texts << a->text();
        QVERIFY(texts.contains(QStringLiteral("Quit Vantorix")));
        QCOMPARE(texts.last(), QStringLiteral("Version 0.1.0"));
    }

    // The open menu answers the key its items show: Ctrl+Q quits, and closes
    // the menu; a key no item shows does nothing.
    void statusMenuAnswersItsKeysWhileOpen_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("quits");
        QTest::newRow("Ctrl+Q") << int(Qt::ControlModifier) << 1;
        QTest::newRow("Ctrl+Shift+Q") << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
    }
    void statusMenuAnswersItsKeysWhileOpen()
    {
        QFETCH(int, modifiers);
        QFETCH(int, quits);
        platform::MemoryServices services;
        AppServices app(services.services());
        auto vm = makeViewModel(services, app.notifications());
        int quitted = 0;
        StatusMenuActions actions;
        actions.quit = [&quitted] { ++quitted; };
        StatusMenu menu(vm.get(), std::move(actions), {app.transcriptionServices(), app.unsent()});
        menu.isSignedIn = [] { return true; };
        QPointer<QMenu> built(menu.makeMenu());
        built->popup(QPoint(40, 40));
        QTRY_VERIFY(built->isVisible());
        QTest::keyClick(built.data(), Qt::Key_Q, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(quitted, quits);
        if (quits)
            QTRY_VERIFY(!built);
        else
            QVERIFY(built->isVisible());
        delete built.data();
    }

    // The menu's engine rows: one that cannot run here is a greyed item with
    // the reason, the others can be chosen and set the setting.
    void statusMenuGreysEnginesThatCannotRunHere()
    {
        platform::MemoryServices services;
        AppServices app(services.services());
        auto vm = makeViewModel(services, app.notifications());
        StatusMenu menu(vm.get(), {}, {app.transcriptionServices(), app.unsent()});
        menu.isSignedIn = [] { return true; };
        const QString reason = QStringLiteral("its runtime is not in Debian");
        menu.engineUnavailableReason = [reason](const QString &code) {
            return code == QLatin1String("moonshine") ? reason : QString();
        };
        std::unique_ptr<QMenu> built(menu.makeMenu());
        QMenu *engines = nullptr;
        for (QAction *a : built->actions())
            if (a->text().startsWith(QLatin1String("Transcription\t")))
                engines = a->menu();
        QVERIFY(engines);
        QAction *moonshine = nullptr, *turbo = nullptr;
        for (QAction *a : engines->actions()) {
            if (a->text().startsWith(QLatin1String("Moonshine")))
                moonshine = a;
            if (a->text() == QLatin1String("Whisper large-v3 turbo (torch)"))
                turbo = a;
        }
        QVERIFY(moonshine && turbo);
        QVERIFY(!moonshine->isEnabled());
        QCOMPARE(moonshine->text(),
                 transcriptionengines::notAvailableTitle(QStringLiteral("Moonshine Tiny (local)"), reason));
        QCOMPARE(moonshine->toolTip(), QStringLiteral("Not available on this computer: ") + reason);
        moonshine->trigger(); // a disabled item does nothing
        QCOMPARE(app.transcriptionServices().appSettings.agentASREngine(), QStringLiteral("server"));
        QVERIFY(turbo->isEnabled());
        turbo->trigger();
        QCOMPARE(app.transcriptionServices().appSettings.agentASREngine(), QStringLiteral("whisperTurbo"));
    }

    void quickSettingsRows()
    {
        platform::MemoryServices services;
        NotificationCenter center;
        auto vm = makeViewModel(services, center);
        QuickSettingsView quick(vm.get(), services.defaults());
        quick.show();
        // A fresh install: Island chosen, and this screen has no notch.
        QCOMPARE(quick.barPlacement(), QStringLiteral("notch"));
        QVERIFY(quick.notchNoteShown());
        int demos = 0, examples = 0;
        quick.showBarDemo = [&](double seconds) { demos += seconds == 2.2; };
        quick.showExampleCard = [&] { ++examples; };
        quick.designChoices().at(0)->click(); // Floating
        QCOMPARE(quick.barPlacement(), QStringLiteral("bottom"));
        QVERIFY(!quick.notchNoteShown());
        quick.designChoices().at(0)->click(); // the selected one again: all steps again
        QCOMPARE(demos, 2);
        QCOMPARE(examples, 2);
        QCOMPARE(quick.designChoices().at(0)->accessibleName(), QStringLiteral("Floating design"));
        // Languages: ticking writes through to the view model.
        quick.languagesRow()->toggle(QStringLiteral("de"));
        quick.languagesRow()->toggle(QStringLiteral("en"));
        QCOMPARE(vm->dictationLanguages(), (QStringList{"de", "en"}));
        quick.languagesRow()->toggle(QStringLiteral("de"));
        QCOMPARE(vm->selectedLanguage(), QStringLiteral("en"));
        quick.languagesRow()->chooseAutoDetect();
        QCOMPARE(vm->selectedLanguage(), QStringLiteral("auto"));
        QCOMPARE(quick.languagesRow()->valueText(), QStringLiteral("Auto-detect"));
        // Translation: the target shows its name; its accessibility value is the code.
        quick.translationSwitch()->setChecked(true);
        QVERIFY(vm->translationEnabled());
        QVERIFY(quick.translateToRow()->isVisibleTo(&quick));
        quick.translateToRow()->setSelection(QStringLiteral("es"));
        QCOMPARE(quick.translateToRow()->valueText(), QStringLiteral("Spanish"));
        QVERIFY(quick.translateToRow()->searchField()); // 70 options: searchable
        quick.translateToRow()->setSearch(QStringLiteral("SPAN"));
        QCOMPARE(quick.translateToRow()->list()->count(), 1);
    }

    // Tab walks every control of the popover; each shows the focus ring,
    // found in the render at the middle of each side of the ring.
    void tabShowsARingOnEveryControl_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("accessibility");
        QTest::addColumn<int>("atLeast");
        QTest::newRow("signed out") << false << true << 1;
        QTest::newRow("signed in, Accessibility banner") << true << false << 8;
        QTest::newRow("signed in, last dictation") << true << true << 8;
    }
    void tabShowsARingOnEveryControl()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, accessibility);
        QFETCH(int, atLeast);
        platform::MemoryServices services;
        NotificationCenter center;
        auto vm = makeViewModel(services, center);
        TakeStateDriver(*vm).setAccessibilityGranted(accessibility);
        TakeStateDriver(*vm).setTranscriptionText(QStringLiteral("buy milk"));
        NotificationCenter notifications;
        VoiceHotkeyStore store(services.defaults());
        MenuBarView view(vm.get(), services.defaults(), services.clock(), [] {});
        view.isSignedIn = [signedIn] { return signedIn; };
        view.hotkeys = &store;
        view.rebuild();
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        const QColor ink = view.palette().color(QPalette::Active, QPalette::Highlight);
        QList<QWidget *> reached;
        for (int step = 0; step < 60; ++step) {
            QWidget *from = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
            QTest::keyClick(from, Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused && view.isAncestorOf(focused));
            if (reached.contains(focused))
                break; // around the popover once
            reached << focused;
            const QString name = QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ')
                + focused->accessibleName() + QLatin1Char(' ')
                + (qobject_cast<QAbstractButton *>(focused) ? qobject_cast<QAbstractButton *>(focused)->text()
                                                            : QString());
            QCOMPARE(view.focusRing()->target(), focused);
            const QRect ring = view.focusRing()->geometry();
            QVERIFY2(ring.contains(QRect(focused->mapTo(&view, QPoint(0, 0)), focused->size())), qPrintable(name));
            const QImage image = view.grab().toImage();
            for (const QPoint &side :
                 {QPoint(ring.center().x(), ring.top()), QPoint(ring.left(), ring.center().y()),
                  QPoint(ring.center().x(), ring.bottom()), QPoint(ring.right(), ring.center().y())}) {
                const QColor seen = image.pixelColor(side);
                QVERIFY2(std::abs(seen.red() - ink.red()) + std::abs(seen.green() - ink.green())
                                 + std::abs(seen.blue() - ink.blue())
                             <= 30,
                         qPrintable(name + QStringLiteral(": ") + seen.name() + QStringLiteral(" at ")
                                    + QString::number(side.x()) + QLatin1Char(',') + QString::number(side.y())));
            }
        }
        QVERIFY2(reached.size() >= atLeast, qPrintable(QString::number(reached.size())));
    }

    // In a status menu row's open list Return, Enter and Space choose the
    // current row as a click does; other keys choose nothing.
    void menuRowListsChooseByKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("chooses");
        QTest::newRow("Return") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter") << int(Qt::Key_Enter) << true;
        QTest::newRow("Space") << int(Qt::Key_Space) << true;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
        QTest::newRow("a letter") << int(Qt::Key_B) << false;
    }
    void menuRowListsChooseByKey()
    {
        QFETCH(int, key);
        QFETCH(bool, chooses);
        MenuPickerRow picker(QStringLiteral("Mode"), {{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}});
        picker.show();
        picker.toggleOpen();
        QVERIFY(picker.isOpen());
        picker.list()->setCurrentRow(1);
        QSignalSpy picked(&picker, &MenuPickerRow::picked);
        QTest::keyClick(picker.list(), Qt::Key(key));
        QCOMPARE(picked.size(), chooses ? 1 : 0);
        QCOMPARE(picker.selection(), chooses ? QStringLiteral("b") : QString());
        QCOMPARE(picker.isOpen(), !chooses);

        MenuLanguagesRow languages;
        languages.show();
        languages.toggleOpen();
        // The first language, below "Auto-detect" and the divider.
        languages.list()->setCurrentRow(2);
        const QString code = languages.list()->item(2)->data(Qt::UserRole).toString();
        QVERIFY(!code.isEmpty());
        QTest::keyClick(languages.list(), Qt::Key(key));
        QCOMPARE(languages.selection(), chooses ? QStringList{code} : QStringList());
    }

    void badgeDot()
    {
        const QImage base = statusiconart::statusBarIcon(22);
        const QImage badged = statusiconart::badged(base);
        QCOMPARE(badged.size(), base.size());
        const QColor corner = badged.pixelColor(base.width() - 5, 4);
        QVERIFY2(corner.red() > 200 && corner.green() < 120, qPrintable(corner.name()));
        QCOMPARE(base.pixelColor(2, base.height() - 3), badged.pixelColor(2, base.height() - 3));
    }
};

VANTORIX_TEST(PopoverViewsTest)
#include "tst_PopoverViews.moc"
