// The onboarding's try step on a virtual X server: a whole take through the
// program's own dictation wiring against the stand-in ends in the step's
// hidden editor, typed by the insertion side, although a field of another
// application was remembered before (run by the account_desktop entry).

#include "support/StandInDictation.h"

#include "account/OnboardingFlow.h"
#include "account/TryStepModel.h"
#include "account/views/OnboardingView.h"
#include "desktop/views/DesktopWindow.h"
#include "insertion/DictationPasteController.h"
#include "app/AccountWindows.h"
#include "app/AccountWiring.h"
#include "support/DesktopNeeds.h"
#include "support/FieldHelperProcess.h"
#include "support/RememberedField.h"
#include "support/TestRunner.h"

#include <QApplication>
#include <QJsonObject>
#include <QPlainTextEdit>

namespace {
const testsupport::DesktopNeeds kOnboardingNeeds{
    .display = true, .sessionBus = true, .runBy = "the account_desktop entry"};
} // namespace

class OnboardingTryAgainstStandIn : public standin::RigTest {
    Q_OBJECT
private Q_SLOTS:
    void takeEndsInTheTryEditor()
    {
        VANTORIX_SKIP_UNLESS(kOnboardingNeeds);
        // Another application's field is the remembered one.
        testsupport::FieldHelperProcess helper;
        QVERIFY(helper.start());
        rig->realDesktop = true;
        rig->beginTake(1.5);
        DictationPasteController &controller = rig->shell->insertion->controller();
        QVERIFY(testsupport::rememberFieldOf(controller, helper.pid()));

        // The desktop window, as the tray application makes it, at the try step.
        rig->app().defaults().remove("has_completed_onboarding");
        wiring::AccountWindows windows(*rig->shell->account);
        windows.showDesktopWindow();
        DesktopWindow &window = windows.desktopWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.layer(), DesktopWindow::Layer::Onboarding);
        auto *onboarding = qobject_cast<OnboardingView *>(window.currentPage());
        QVERIFY(onboarding);
        onboarding->flow().advance(OnboardingStep::TryIt);
        auto *step = onboarding->findChild<TryStepModel *>();
        auto *receiver = onboarding->findChild<QPlainTextEdit *>();
        QVERIFY(step && receiver);
        QTRY_COMPARE(QApplication::focusWidget(), receiver);
        QVERIFY(controller.isTextInputFocused());

        rig->state().scriptTranscription("hello from the stand in");
        QVERIFY(!rig->recordWholeFile().isEmpty());
        // Typed into the editor (the fallback would only set the step's text).
        QTRY_COMPARE_WITH_TIMEOUT(receiver->toPlainText(), QStringLiteral("hello from the stand in"), 15000);
        QTRY_VERIFY(step->isDone());
        QCOMPARE(step->title(), QStringLiteral("That’s how it works"));
        QCOMPARE(helper.value("line"), QString());
        // The tracking still remembers the other application's field, never ours.
        QCOMPARE(controller.lastTarget()->pid, helper.pid());

        QTRY_VERIFY(rig->standInEventNames().contains("vantorix.client.paste.triggered"));
        const QJsonObject paste = rig->lastStandInEvent("vantorix.client.paste.triggered");
        QCOMPARE(paste.value("metadata").toObject().value("method").toString(), QStringLiteral("own_text_input"));
        rig->realDesktop = false;
    }
};

VANTORIX_TEST(OnboardingTryAgainstStandIn)
#include "tst_OnboardingTryAgainstStandIn.moc"
