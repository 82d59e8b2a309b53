// The model picker, the add-model sheet and the OpenRouter settings section:
// their models decide, the widgets are rendered offscreen to PNG files.
#include "TranscriptionFixtures.h"
#include "support/TestRunner.h"

#include "devservice/openrouter/OpenRouterStandIn.h"
#include "transcription/TranscriptionSettings.h"
#include "transcription/views/AddOpenRouterModelView.h"
#include "transcription/views/OpenRouterSettingsSection.h"
#include "transcription/OpenRouterTranscription.h"
#include "transcription/TranscriptionModelCatalog.h"
#include "transcription/views/TranscriptionModelPicker.h"

#include "insertion/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

namespace Custom = OpenRouterCustomModels;
using devservice::OpenRouterStandIn;

namespace {

TranscriptionModel stopModel(const QString &code, const QString &stop, std::optional<qint64> order)
{
    TranscriptionModel m;
    m.code = code;
    m.name = code + " name";
    m.stop = stop;
    m.stopOrder = order;
    return m;
}

QString saveShot(QWidget &w, const QString &name)
{
    w.resize(w.sizeHint().expandedTo(QSize(420, 120)));
    w.show();
    QTest::qWait(20);
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    const QImage image = w.grab().toImage();
    return !image.isNull() && image.save(path) ? path : QString();
}

} // namespace

class TestModelViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stopsComeFromCatalogue_data();
    void stopsComeFromCatalogue();
    void sliderSelection_data();
    void sliderSelection();
    void menuMergesCustomModels();
    void pickerRendersToPNG();
    void addSheetChecksAndSelects();
    void addSheetWithoutKey();
    void settingsSectionKeyFlow();
};

void TestModelViews::stopsComeFromCatalogue_data()
{
    QTest::addColumn<QList<TranscriptionModel>>("cache");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("one stop: built-in four")
        << QList<TranscriptionModel>{stopModel("a", "A", 1)} << QStringList{"Groq", "GPT", "Qwen", "MAI"};
    QTest::newRow("ordered, unordered last")
        << QList<TranscriptionModel>{stopModel("x", "X", std::nullopt), stopModel("b", "B", 2), stopModel("a", "A", 1),
                                     stopModel("y", "Y", std::nullopt)}
        << QStringList{"A", "B", "X", "Y"};
}

void TestModelViews::stopsComeFromCatalogue()
{
    QFETCH(QList<TranscriptionModel>, cache);
    QFETCH(QStringList, labels);
    TestEnvironment env;
    TranscriptionModel::saveCatalogCache(cache, env.settings());
    QStringList got;
    for (const auto &s : TranscriptionModelPickerModel::defaultStops(env.settings()))
        got << s.first;
    QCOMPARE(got, labels);
}

void TestModelViews::sliderSelection_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("action");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    // Width 244: the track runs from 22 to 222; the four built-in stops sit at 22, 88.7, 155.3, 222.
    QTest::newRow("left of the first") << "gpt-transcribe"
                                       << "drag" << 0.0 << "groq-whisper-v3-turbo";
    QTest::newRow("right of the last") << "gpt-transcribe"
                                       << "drag" << 400.0 << "microsoft/mai-transcribe-2";
    QTest::newRow("nearest stop") << "x"
                                  << "drag" << 140.0 << "vx-qwen3-asr-fast";
    QTest::newRow("custom, increment") << "custom/model"
                                       << "increment" << 0.0 << "gpt-transcribe";
    QTest::newRow("custom, decrement") << "custom/model"
                                       << "decrement" << 0.0 << "groq-whisper-v3-turbo";
    QTest::newRow("last, increment stays") << "microsoft/mai-transcribe-2"
                                           << "increment" << 0.0 << "microsoft/mai-transcribe-2";
}

void TestModelViews::sliderSelection()
{
    QFETCH(QString, selection);
    QFETCH(QString, action);
    QFETCH(double, x);
    QFETCH(QString, expected);
    TestEnvironment env;
    TranscriptionModelPickerModel picker(env.services());
    picker.setSelection(selection);
    if (action == "drag")
        picker.dragTo(x, 244);
    else if (action == "increment")
        picker.increment();
    else
        picker.decrement();
    QCOMPARE(picker.selection(), expected);
    QCOMPARE(env.settings().string("selectedModel").value(), expected);
    QVERIFY(env.settings().boolValue("userOverrodeSelectedModel"));
    // With two stops a pointer exactly halfway selects the second.
    QCOMPARE(pickergeometry::indexForPosition(122, 244, 2), 1);
}

void TestModelViews::menuMergesCustomModels()
{
    TestEnvironment env;
    Custom::add("qwen/qwen3-asr-1.7b", "Qwen ASR", env.settings(), env.notifications);
    TranscriptionModelPickerModel picker(env.services());
    TranscriptionModel listed = stopModel("qwen/qwen3-asr-1.7b", "Q", 1);
    listed.stop.reset();
    picker.setModels({listed});
    QCOMPARE(picker.menuEntries().size(), 1); // listed once though also saved
    picker.setModels({});
    QCOMPARE(picker.menuEntries().size(), 1); // still listed from the saved models
    QCOMPARE(picker.menuEntries().first().title, QString("Qwen ASR"));
    picker.setSelection("nowhere/model");
    QCOMPARE(picker.menuLabel(), QString("nowhere/model"));
    for (const auto &e : picker.menuEntries())
        QVERIFY(!e.checked);
    QCOMPARE(picker.accessibilityValue(), QString("Custom selection"));
    QCOMPARE(picker.selectedStopIndex(), -1);
}

void TestModelViews::pickerRendersToPNG()
{
    TestEnvironment env;
    TranscriptionModelPickerModel picker(env.services());
    picker.setSelection("vx-qwen3-asr-fast");
    TranscriptionModelPickerWidget widget(&picker);
    const QString path = saveShot(widget, "transcription-model-picker");
    QVERIFY(!path.isEmpty());
    // The knob sits on the third stop, white.
    const QImage image(path);
    const int knobX = int(pickergeometry::stopX(2, 4, widget.width()));
    const int knobY = int(widget.height() - pickergeometry::kLabelRowHeight - pickergeometry::kSliderHeight / 2);
    QCOMPARE(image.pixelColor(knobX, knobY), QColor(Qt::white));
    QCOMPARE(picker.accessibilityValue(), QString("Qwen"));
}

void TestModelViews::addSheetChecksAndSelects()
{
    TestEnvironment env;
    OpenRouterStandIn standIn;
    QVERIFY(standIn.start());
    env.settings().setString(transcriptionsettings::kOpenRouterOrigin.name, standIn.origin().toString());
    OpenRouterTranscription::saveKey(env.secrets, "sk-or-test-key");
    (*env.appSettings).setAgentASREngine("local");
    QNetworkAccessManager nam;
    TranscriptionModelPickerModel picker(env.services());
    AddOpenRouterModel sheet(env.services(), &nam, [&](const Custom::Entry &e) { picker.choose(e.id); });
    QSignalSpy dismissed(&sheet, &AddOpenRouterModel::dismissRequested);

    sheet.setModelID("   ");
    QVERIFY(!sheet.canSubmit());
    sheet.setModelID("openai/gpt-5");
    sheet.submit();
    QCOMPARE(sheet.submitTitle(), QString("Checking…"));
    QTRY_VERIFY(!sheet.checking());
    QVERIFY(sheet.errorMessage().startsWith("This ID is not listed"));
    QCOMPARE(dismissed.size(), 0);

    AddOpenRouterModelWidget widget(&sheet);
    QVERIFY(!saveShot(widget, "add-openrouter-model-error").isEmpty());

    sheet.setModelID(" qwen/qwen3-asr-1.7b");
    sheet.submit();
    QTRY_COMPARE(dismissed.size(), 1);
    QCOMPARE(Custom::load(env.settings()), (QList<Custom::Entry>{{"qwen/qwen3-asr-1.7b", "Qwen: Qwen3 ASR 1.7B"}}));
    QVERIFY(env.settings().boolValue(transcriptionsettings::kOpenRouterDirectEnabled.name));
    QCOMPARE((*env.appSettings).agentASREngine(), QString("server"));
    QCOMPARE(env.settings().string("selectedModel").value(), QString("qwen/qwen3-asr-1.7b"));
    QVERIFY(env.settings().boolValue("userOverrodeSelectedModel"));
}

void TestModelViews::addSheetWithoutKey()
{
    TestEnvironment env;
    OpenRouterStandIn standIn;
    QVERIFY(standIn.start());
    env.settings().setString(transcriptionsettings::kOpenRouterOrigin.name, standIn.origin().toString());
    QNetworkAccessManager nam;
    bool added = false;
    AddOpenRouterModel sheet(env.services(), &nam, [&](const Custom::Entry &) { added = true; });
    sheet.setModelID("qwen/qwen3-asr-1.7b");
    sheet.submit();
    QTRY_VERIFY(!sheet.checking());
    QCOMPARE(sheet.errorMessage(), QString("Save your OpenRouter key in Settings first."));
    QVERIFY(!added);
    QVERIFY(standIn.requests().isEmpty());

    // A check cancelled while it runs saves and says nothing.
    OpenRouterTranscription::saveKey(env.secrets, "sk-or-test-key");
    sheet.submit();
    sheet.cancel();
    QTest::qWait(200);
    QVERIFY(!added);
    QVERIFY(Custom::load(env.settings()).isEmpty());
    QCOMPARE(sheet.errorMessage(), QString("Save your OpenRouter key in Settings first.")); // the last failure stays
}

void TestModelViews::settingsSectionKeyFlow()
{
    TestEnvironment env;
    OpenRouterStandIn standIn;
    QVERIFY(standIn.start());
    UserDefaults &d = env.settings();
    d.setString(transcriptionsettings::kOpenRouterOrigin.name, standIn.origin().toString());
    (*env.appSettings).setAgentASREngine("local");
    QNetworkAccessManager nam;
    TranscriptionModelCatalog catalog(env.catalogServices(), &nam);
    OpenRouterSettingsSectionModel section(env.services(), &nam, &catalog);
    section.refreshHasKey();
    QVERIFY(!section.canUseSavedKey());
    QCOMPARE(section.keyPlaceholder(), QString("OpenRouter API key"));
    section.setKey("   ");
    QVERIFY(!section.canSave());

    section.setKey("sk-or-wrong");
    section.saveAndEnable();
    QVERIFY(section.busy());
    QTRY_VERIFY(!section.busy());
    QCOMPARE(section.message(), QString("OpenRouter could not validate this key. Check the key and try again."));
    QVERIFY(!OpenRouterTranscription::loadKey(env.secrets));

    section.setKey("  sk-or-test-key ");
    section.saveAndEnable();
    QTRY_VERIFY(!section.busy());
    QCOMPARE(section.message(), QString("Key verified and saved in Keychain. MAI is selected."));
    QCOMPARE(OpenRouterTranscription::loadKey(env.secrets).value(), QString("sk-or-test-key"));
    QVERIFY(section.key().isEmpty());
    QCOMPARE(section.keyPlaceholder(), QString("Key saved in Keychain. Enter a replacement"));
    QVERIFY(section.enabled());
    QCOMPARE((*env.appSettings).agentASREngine(), QString("server"));
    QCOMPARE(catalog.selectedModel(), QString("microsoft/mai-transcribe-2"));

    Custom::add("qwen/qwen3-asr-1.7b", "Qwen ASR", d, env.notifications);
    OpenRouterSettingsSectionWidget widget(&section);
    QVERIFY(!saveShot(widget, "openrouter-settings-section").isEmpty());
    section.setTakeActive(true);
    QVERIFY(!widget.isEnabled());
    section.setTakeActive(false);

    section.removeKey();
    QCOMPARE(section.message(), QString("Key removed. Dictation uses Vantorix."));
    QVERIFY(!section.enabled());
    QVERIFY(!section.canUseSavedKey());
    section.removeKey(); // removed elsewhere already: still succeeds
    QCOMPARE(section.message(), QString("Key removed. Dictation uses Vantorix."));
}

VANTORIX_TEST(TestModelViews)
#include "tst_ModelViews.moc"
