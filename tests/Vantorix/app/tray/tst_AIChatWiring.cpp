// The Ask-AI parts as the program makes them: the service over the installed
// (simulated) desktop asks the stand-in on the local server's API origin and
// types its answer into the field in front; the panel and the media bar come
// from the parts' factories; the quit step cancels a streaming answer, which
// holds an update back while it streams.

#include "app/AppServices.h"
#include "app/ClipboardAIWiring.h"
#include "app/ClipboardStoreWiring.h"
#include "app/InsertionWiring.h"
#include "app/ServiceWiring.h"

#include "clipboard/AIChatService.h"
#include "clipboard/views/AIPanel.h"
#include "clipboard/views/MediaBarView.h"
#include "devservice/ClipboardStandIn.h"
#include "devservice/DevService.h"

#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/desktop/memory/SimulatedDesktop.h"

#include "support/SimulatedDesktopInstall.h"
#include "support/TestRunner.h"

#include <QTest>

class AIChatWiringTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theProgramsPartsAnswerIntoTheFieldInFront()
    {
        platform::MemoryServices memory;
        AppServices app(memory.services());
        SimulatedDesktop &desktop = testsupport::installSimulatedDesktop(app);
        desktop.reset();
        devservice::DevService service{{0, 0, true}};
        QVERIFY(service.start());
        wiring::useLocalServer(app.defaults(), service.apiBaseUrl().toString(), service.webBaseUrl().toString());
        desktop.applications().launch({4242, QStringLiteral("Editor"), QStringLiteral("editor"), {}, 3});
        const int field = desktop.addField({.pid = 4242});
        desktop.focusField(field);

        // The program's Ask-AI answer, as the program's feature list makes it for its features.
        auto clipboard = std::make_shared<wiring::ClipboardStoreParts>(app);
        auto askAI = std::make_shared<wiring::ClipboardAskAI>(app, clipboard);
        const askai::Parts parts = wiring::clipboardAskAIParts(*askAI);
        QVERIFY(parts.stream && parts.makePanel && parts.makeMediaBar);
        const std::unique_ptr<Feature> feature = wiring::clipboardAIChatFeature(askAI);
        QCOMPARE(feature->name(), QStringLiteral("clipboard AI chat"));

        bool ended = false;
        parts.stream->send(QStringLiteral("greet me"), desktop.applications().frontmost(), [&ended] { ended = true; });
        QCOMPARE(feature->busy(), Feature::Busy::Busy);
        QTRY_VERIFY(ended);
        QCOMPARE(feature->busy(), Feature::Busy::No);
        memory.clock().advance(5000);
        QCOMPARE(desktop.field(field).value, QStringLiteral("Hello world"));
        QCOMPARE(devservice::ClipboardStandIn::of(service)->questions.size(), 1);

        // Quit while an answer streams: it is cancelled and its completion runs.
        service.state().addFailure(
            {QStringLiteral("POST"), QStringLiteral("/ai/chat"), {}, devservice::FailureAction::Stall});
        bool cancelledEnded = false;
        parts.stream->send(QStringLiteral("again"), desktop.applications().frontmost(),
                           [&cancelledEnded] { cancelledEnded = true; });
        feature->stop();
        QVERIFY(cancelledEnded);
        QVERIFY(!parts.stream->isStreaming());

        std::unique_ptr<QWidget> panel(parts.makePanel(askai::PanelHooks{}));
        QVERIFY(qobject_cast<AIPanel *>(panel.get()));
        QCOMPARE(panel->size(), QSize(400, 48));
        std::unique_ptr<QWidget> bar(parts.makeMediaBar(askai::MediaBarHooks{{}, 1440}));
        QVERIFY(qobject_cast<MediaBarView *>(bar.get()));
        QCOMPARE(bar->height(), MediaBarView::kHeight);
        desktop.reset();
    }
};

VANTORIX_TEST(AIChatWiringTest)
#include "tst_AIChatWiring.moc"
