// The account screens drawn offscreen at a fixed time and compared with the
// kept reference pictures (tests/Vantorix/account/references; written anew
// with VANTORIX_UPDATE_REFERENCES=1), and what their controls do.

#include "ViewModelHarness.h"
#include "support/TakeStateDriver.h"

#include "account/LoginEmailSteps.h"
#include "account/PermissionHelpController.h"
#include "account/PermissionStepModel.h"
#include "account/PermissionsSectionModel.h"
#include "account/PlanStore.h"
#include "account/UpgradePage.h"
#include "account/TryStepModel.h"
#include "account/views/CompactSignInView.h"
#include "account/views/ConnectConfirmPrompt.h"
#include "account/views/GlassButton.h"
#include "account/views/LoginCodeBoxes.h"
#include "account/views/LoginEmailStepsView.h"
#include "account/views/LoginSeaVideo.h"
#include "account/views/LoginView.h"
#include "account/views/MicrophonePermissionPrompt.h"
#include "account/views/MicrophonePermissionView.h"
#include "account/views/OnboardingKeyPrompt.h"
#include "account/views/OnboardingPermissionStepView.h"
#include "account/views/OnboardingTryStepView.h"
#include "account/views/OnboardingView.h"
#include "account/views/TakeActivityMark.h"
#include "account/OnboardingFlow.h"
#include "account/views/PermissionHelpBar.h"
#include "floatingbar/views/DrawnOutlines.h"
#include "account/views/SignInPanel.h"
#include "account/views/UpgradePageView.h"
#include "settings/permissions/views/PermissionCardAppView.h"
#include "settings/permissions/views/PermissionsSectionAppView.h"
#include "support/TestRunner.h"

#include <QFile>

#include <QTemporaryDir>

#include "platform/memory/MemoryPermissions.h"
#include "platform/memory/MemoryPrivacySettings.h"
#include "platform/memory/MemoryUrlOpener.h"
#include "platform/desktop/memory/MemoryWindowSurfaces.h"

#include <QDir>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

namespace {

QString referenceDir()
{
    return qEnvironmentVariable("VANTORIX_SOURCE_DIR") + "/tests/Vantorix/account/references";
}

// Renders the widget at its size; compares with the reference (a few
// differing pixels allowed for font hinting).
void checkRender(QWidget &widget, const QString &name, QSize size = {})
{
    if (size.isValid())
        widget.resize(size);
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    QCoreApplication::processEvents();
    const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(QDir::currentPath() + "/account-renders");
    image.save(QDir::currentPath() + "/account-renders/" + name + ".png");
    const QString reference = referenceDir() + "/" + name + ".png";
    if (qEnvironmentVariableIsSet("VANTORIX_UPDATE_REFERENCES")) {
        QDir().mkpath(referenceDir());
        QVERIFY(image.save(reference));
        return;
    }
    const QImage kept = QImage(reference).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!kept.isNull(), qPrintable("no reference picture " + reference));
    QCOMPARE(kept.size(), image.size());
    qint64 differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = kept.pixel(x, y);
            if (qAbs(qRed(a) - qRed(b)) > 24 || qAbs(qGreen(a) - qGreen(b)) > 24 || qAbs(qBlue(a) - qBlue(b)) > 24)
                ++differing;
        }
    QVERIFY2(differing * 1000 <= qint64(image.width()) * image.height() * 5,
             qPrintable(QString("%1 pixels differ from %2").arg(differing).arg(reference)));
}

LoginEmailSteps *emailSteps(bool compact)
{
    LoginEmailSteps::Hooks h;
    return new LoginEmailSteps(std::move(h), compact);
}

struct PlanRig {
    ManualClock clock;
    std::optional<VantorixSubscription> subscription;
    std::optional<VantorixUsageStatus> usage;
    QList<VantorixPlanPrice> plans;
    PlanStore store{{[this]() -> QCoro::Task<VantorixSubscription> { co_return *subscription; },
                     [this]() -> QCoro::Task<VantorixUsageStatus> { co_return *usage; },
                     [this]() -> QCoro::Task<QList<VantorixPlanPrice>> { co_return plans; }},
                    clock};
};

// Pixels of the application icon's blue tile within the area.
int iconTilePixels(const QImage &image, const QRect &area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            n += qAbs(qRed(c) - 0x1f) <= 8 && qAbs(qGreen(c) - 0x6f) <= 8 && qAbs(qBlue(c) - 0xe5) <= 8;
        }
    return n;
}

} // namespace

class AccountViewsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInPage();
    void seaVideoWithoutItsModuleShowsTheStill();
    void codeBoxesWithCaret();
    void emailStepsCodeStep();
    void clickOnCodeBoxesKeepsTheKeyboard();
    void signInPanel();
    void signInPanelClosesOnce();
    void onboardingSteps();
    void onboardingStepList();
    void returnReachesThePage_data();
    void returnReachesThePage();
    void tryStepShowsTheTakeActivity();
    void tryStepTabReachesSkip();
    void keycaps_data();
    void keycaps();
    void keyPromptKeepsItsPress();
    void keyRingsStayInside_data();
    void keyRingsStayInside();
    void upgradePage_data();
    void upgradePage();
    void helpPanel();
    void helpPanelWithoutASettingsProgram();
    void escapeClosesTheHelpPanel_data();
    void escapeClosesTheHelpPanel();
    void helpPanelShape_data();
    void helpPanelShape();
    void permissionsBanner();
    void permissionCardsMadeAgainOnlyWhenTheyChange();
    void prompts();
    void applicationIconShows_data();
    void applicationIconShows();
};

void AccountViewsTest::signInPage()
{
    QStringList providers;
    LoginView::Deps d;
    d.makeEmailSteps = [](std::function<void()>) { return emailSteps(false); };
    d.startBrowserSignIn = [&](const QString &p) { providers << p; };
    d.webSite = "https://vantorix.example";
    d.reduceMotion = true;
    LoginView page(std::move(d));
    checkRender(page, "sign-in-page", QSize(900, 600));
    QTest::keyClick(&page, Qt::Key_Return);
    QCOMPARE(providers, QStringList{"google"});
    page.setStep(LoginView::Step::Email);
    QVERIFY(page.emailSteps());
    page.emailSteps()->model().setEmail("x@y.z");
    page.setStep(LoginView::Step::Start);
    page.setStep(LoginView::Step::Email);
    QCOMPARE(page.emailSteps()->model().email(), QString()); // afresh
}

// An installed video whose module cannot be loaded leaves the still picture
// and says why, naming the file looked for; the module the build makes plays it.
void AccountViewsTest::seaVideoWithoutItsModuleShowsTheStill()
{
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("LoginUnderSea.mp4"));
    QFile file(video);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = dir.filePath(QStringLiteral("vantorix_sea_video.so"));
    LoginSeaVideo still(false, video, QStringList{missing});
    QVERIFY(!still.hasPlayer());
    QVERIFY2(still.videoError().startsWith(
                 QStringLiteral("The sign-in page shows its still picture: its video library could not be loaded (")),
             qPrintable(still.videoError()));
    QVERIFY2(still.videoError().contains(missing + QStringLiteral(": no such file")), qPrintable(still.videoError()));

    LoginSeaVideo playing(false, video, QStringList{QStringLiteral(VANTORIX_SEA_VIDEO_MODULE)});
    QVERIFY2(playing.hasPlayer(), qPrintable(playing.videoError()));
    QVERIFY(playing.videoError().isEmpty());
    // motion reduced: neither player nor module, and nothing to say
    LoginSeaVideo calm(true, video, QStringList{missing});
    QVERIFY(!calm.hasPlayer());
    QVERIFY(calm.videoError().isEmpty());
}

void AccountViewsTest::codeBoxesWithCaret()
{
    LoginCodeBoxes boxes(54);
    boxes.setStyleSheet("background: rgb(45,106,207);");
    boxes.setAutoFillBackground(true);
    QPalette pal = boxes.palette();
    pal.setColor(QPalette::Window, QColor(45, 106, 207));
    boxes.setPalette(pal);
    boxes.setCode("123");
    boxes.setCodeFocused(true);
    boxes.setCaretOpacity(1.0);
    QCOMPARE(LoginCodeBoxes::activeBox("123", true), 3);
    QCOMPARE(LoginCodeBoxes::activeBox("123456", true), 5);
    QCOMPARE(LoginCodeBoxes::activeBox("1", false), -1);
    checkRender(boxes, "code-boxes-caret", QSize(320, 54));
}

void AccountViewsTest::emailStepsCodeStep()
{
    auto *model = emailSteps(false);
    LoginEmailStepsView view(model);
    model->setEmail("ann@example.com");
    QVERIFY(view.mainButton()->isEnabled());
    model->setEmail("ann@example");
    QVERIFY(!view.mainButton()->isEnabled());
    // Rich text in an error stays text.
    QLabel *error = nullptr;
    for (QLabel *l : view.findChildren<QLabel *>())
        if (l->styleSheet().contains("199,199"))
            error = l;
    QVERIFY(error);
    QCOMPARE(error->textFormat(), Qt::PlainText);
}

// The sign-in page takes the focus on a click of its own; a click on the
// code boxes must leave the keyboard with the code field under them, so the
// digits typed next make the code.
void AccountViewsTest::clickOnCodeBoxesKeepsTheKeyboard()
{
    QString verified;
    LoginView::Deps d;
    d.makeEmailSteps = [&verified](std::function<void()>) {
        LoginEmailSteps::Hooks h;
        h.verifyEmailCode = [&verified](QString, QString code) -> QCoro::Task<VantorixConnectSession> {
            verified = code;
            co_return VantorixConnectSession{};
        };
        return new LoginEmailSteps(std::move(h), false, LoginEmailSteps::Step::Code, QStringLiteral("ann@example.com"));
    };
    d.reduceMotion = true;
    LoginView page(std::move(d));
    page.resize(900, 600);
    page.setStep(LoginView::Step::Email);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.activateWindow();
    LoginEmailStepsView *steps = page.emailSteps();
    QVERIFY(steps);
    QTRY_COMPARE(QApplication::focusWidget(), steps->codeField());
    for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(steps->codeBoxes(), Qt::LeftButton, {}, QPoint(10 + 60 * click, 20));
        QCOMPARE(QApplication::focusWidget(), steps->codeField());
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("123456"));
    QCOMPARE(steps->model().code(), QStringLiteral("123456"));
    QTRY_COMPARE(verified, QStringLiteral("123456"));
}

void AccountViewsTest::signInPanel()
{
    CompactSignInView::Deps d;
    d.reason = "Sign in to keep dictating. <b>not bold</b> and a long line that has to wrap within the left column";
    d.makeEmailSteps = [](auto, std::function<void()> onBack) {
        LoginEmailSteps::Hooks h;
        h.onBack = std::move(onBack);
        return new LoginEmailSteps(std::move(h), true);
    };
    d.webSite = "https://vantorix.example";
    CompactSignInView card(std::move(d));
    checkRender(card, "sign-in-panel");
    QCOMPARE(card.size(), QSize(620, 280));
    for (QLabel *l : card.findChildren<QLabel *>())
        if (!l->text().isEmpty())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    card.showEmailSteps();
    QVERIFY(card.showsEmailSteps());
    card.emailSteps()->model().otherWaysToSignIn();
    QTRY_VERIFY(!card.showsEmailSteps());
    QCOMPARE(SignInPanel::placement(QRect(1440, 0, 1920, 1050), QSize(620, 280)), QPoint(1440 + 650, 385 - 40));
}

void AccountViewsTest::signInPanelClosesOnce()
{
    QStringList providers;
    int closes = 0;
    CompactSignInView::Deps d;
    d.reason = "Sign in to use chat.";
    d.onWebSignIn = [&](const QString &p) { providers << p; };
    auto *panel = new SignInPanel(std::move(d), [&](SignInPanel *) { ++closes; });
    panel->setAttribute(Qt::WA_DontShowOnScreen);
    panel->present();
    QVERIFY(panel->isVisible());
    const QPoint where = panel->pos();
    panel->present(); // already up: neither moved nor faded again
    QCOMPARE(panel->pos(), where);
    QTest::keyClick(panel, Qt::Key_Return);
    QCOMPARE(providers, QStringList{"google"});
    QVERIFY(panel->isClosing());
    panel->dismiss();
    QTest::keyClick(panel, Qt::Key_Escape);
    QTRY_COMPARE(closes, 1);
    QTest::qWait(300);
    QCOMPARE(closes, 1);
    QVERIFY(!panel->isVisible());
    delete panel;
}

void AccountViewsTest::onboardingSteps()
{
    ManualClock clock;
    MemoryPermissions permissions;
    OnboardingPermissionStepView mic(
        new PermissionStepModel(PermissionStepModel::Kind::Microphone, permissions, clock, nullptr, nullptr));
    auto backdrop = [](QWidget &w) {
        w.setAutoFillBackground(true);
        QPalette pal = w.palette();
        pal.setColor(QPalette::Window, QColor(45, 106, 207));
        w.setPalette(pal);
    };
    backdrop(mic);
    checkRender(mic, "onboarding-microphone", QSize(700, 560));
    permissions.accessibility = true;
    OnboardingPermissionStepView paste(
        new PermissionStepModel(PermissionStepModel::Kind::Paste, permissions, clock, nullptr, nullptr));
    backdrop(paste);
    checkRender(paste, "onboarding-paste-granted", QSize(700, 560));
    QCOMPARE(paste.primaryButton()->text(), QString("Continue"));

    harness::Harness h;
    OnboardingTryStepView tryIt(new TryStepModel(*h.vm, h.clock,
                                                 {[] {
                                                      return QStringList{"⌃", "Space"};
                                                  },
                                                  nullptr, nullptr}),
                                true, nullptr);
    tryIt.keyPrompt()->setFixedPhase(0.5);
    backdrop(tryIt);
    checkRender(tryIt, "onboarding-try", QSize(700, 560));
    QVERIFY(tryIt.receiver()->hasFocus() || !tryIt.isActiveWindow());
}

// The whole onboarding at its second step: the row of the step before keeps
// its check mark, the current row its frosted face with its title on it.
void AccountViewsTest::onboardingStepList()
{
    harness::Harness h;
    MemoryPermissions permissions;
    permissions.accessibility = true;
    OnboardingView::Deps d;
    d.viewModel = h.vm.get();
    d.defaults = &h.defaults;
    d.permissions = &permissions;
    d.scheduler = &h.clock;
    d.reduceMotion = true;
    OnboardingView view(std::move(d));
    view.flow().advance(OnboardingStep::Paste);
    checkRender(view, "onboarding-view-paste", QSize(1000, 600));
}

// Return is the page's own key wherever the focus was before the page came
// (a field of the page it replaced): it reaches the page through the window.
void AccountViewsTest::returnReachesThePage_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("sign-in page") << "sign-in";
    QTest::newRow("sign-in page, back from the e-mail steps") << "sign-in back";
    QTest::newRow("permission step granted") << "permission";
    QTest::newRow("try step done") << "try";
    QTest::newRow("upgrade page, free") << "upgrade";
    QTest::newRow("upgrade page, Business clicked") << "business";
}

void AccountViewsTest::returnReachesThePage()
{
    QFETCH(QString, page);
    bool acted = false;
    harness::Harness h;
    ManualClock clock;
    MemoryPermissions permissions;
    PlanRig plan;
    MemoryUrlOpener opener;
    std::unique_ptr<UpgradePageModel> upgrade;
    QWidget window; // goes first, with the page in it
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QLineEdit(&window);
    layout->addWidget(before);
    layout->addWidget(new QPushButton("Settings", &window)); // as the desktop window's sidebar
    window.resize(900, 640);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), before);
    delete before; // the page that had the focus is gone

    QWidget *view = nullptr;
    QPlainTextEdit *receiver = nullptr;
    LoginView *login = nullptr;
    if (page.startsWith("sign-in")) {
        LoginView::Deps d;
        d.startBrowserSignIn = [&](const QString &provider) { acted = provider == "google"; };
        d.makeEmailSteps = [](std::function<void()> onBack) {
            LoginEmailSteps::Hooks hooks;
            hooks.onBack = std::move(onBack);
            return new LoginEmailSteps(std::move(hooks), false);
        };
        d.reduceMotion = true;
        view = login = new LoginView(std::move(d));
    } else if (page == "permission") {
        permissions.microphone = Permissions::Status::Authorized;
        view = new OnboardingPermissionStepView(new PermissionStepModel(
            PermissionStepModel::Kind::Microphone, permissions, clock, nullptr, [&] { acted = true; }));
    } else if (page == "try") {
        auto *tryStep = new OnboardingTryStepView(
            new TryStepModel(*h.vm, h.clock, {[] { return QStringList{"F5"}; }, [&] { acted = true; }, nullptr}), true,
            nullptr);
        receiver = tryStep->receiver();
        view = tryStep;
    } else { // the upgrade page
        plan.subscription = VantorixSubscription{};
        plan.subscription->plan = "free";
        plan.usage = VantorixUsageStatus{};
        upgrade = std::make_unique<UpgradePageModel>(plan.store, opener, "https://vantorix.example", [] {});
        view = new UpgradePageView(*upgrade);
    }
    layout->addWidget(view);
    view->show();
    QCoreApplication::processEvents();
    if (receiver) {
        QTRY_COMPARE(QApplication::focusWidget(), receiver);
        receiver->setPlainText("typed by the take"); // the words arrived: done
    }
    if (page == "sign-in back") {
        // The address field takes the focus; "Other ways to sign in" drops it with the steps.
        login->setStep(LoginView::Step::Email);
        QTRY_VERIFY(QApplication::focusWidget() && login->isAncestorOf(QApplication::focusWidget()));
        login->emailSteps()->model().otherWaysToSignIn();
        QTRY_COMPARE(login->step(), LoginView::Step::Start);
        QCoreApplication::processEvents();
    }
    if (page == "business") {
        // The tier's button takes the focus and is rebuilt away by the click.
        QPushButton *business = nullptr;
        for (QPushButton *b : view->findChildren<QPushButton *>())
            if (b->text() == "Business" && b->isVisible())
                business = b;
        QVERIFY(business);
        business->setFocus();
        QTest::mouseClick(business, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    if (page == "upgrade" || page == "business")
        acted = opener.opened.value(0)
            == QUrl(QStringLiteral("https://vantorix.example/vantorix/dashboard/upgrade?plan=")
                    + page.replace("upgrade", "pro"));
    QVERIFY(acted);
    if (receiver)
        QCOMPARE(receiver->toPlainText(), QString("typed by the take")); // no line break typed
}

// While the take records the status line starts with the live level meter
// (13 bars following the input level); while it is written, the dots.
void AccountViewsTest::tryStepShowsTheTakeActivity()
{
    harness::Harness h;
    OnboardingTryStepView view(new TryStepModel(*h.vm, h.clock, {[] { return QStringList{"F5"}; }, nullptr, nullptr}),
                               true, nullptr);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    TakeActivityMark *mark = view.activityMark();
    QCOMPARE(mark->kind(), TakeActivityMark::Kind::None);
    QVERIFY(!mark->isVisibleTo(&view));
    TakeStateDriver take(*h.vm);
    take.setIsRecording(true);
    QCOMPARE(mark->kind(), TakeActivityMark::Kind::Meter);
    QVERIFY(mark->isVisibleTo(&view));
    QCOMPARE(mark->meter().count(), TakeActivityMark::kBars);
    const double flat = mark->meter().height(6);
    take.setAudioLevel(0.9f);
    for (int i = 0; i < 6; ++i)
        mark->stepMeter();
    QVERIFY(mark->meter().height(6) > flat + 2);
    QVERIFY(mark->meter().height(6) > mark->meter().height(0)); // the middle bar weighs most
    take.setIsRecording(false);
    take.setIsTranscribing(true);
    QCOMPARE(mark->kind(), TakeActivityMark::Kind::Dots);
    take.setIsTranscribing(false);
    QCOMPARE(mark->kind(), TakeActivityMark::Kind::None);
}

// The try step's hidden receiver holds the focus for the take's words but
// is no Tab stop: Tab leaves it for the step's own controls (Skip), typing
// no tab into it, and going round the step never lands on it again.
void AccountViewsTest::tryStepTabReachesSkip()
{
    harness::Harness h;
    OnboardingTryStepView view(new TryStepModel(*h.vm, h.clock, {[] { return QStringList{"F5"}; }, nullptr, nullptr}),
                               true, nullptr);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view.receiver()));
    bool skip = false;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() != view.receiver(), qPrintable(QStringLiteral("Tab %1").arg(i + 1)));
        const auto *button = qobject_cast<GlassButton *>(QApplication::focusWidget());
        skip = skip || (button && button->text() == QLatin1String("Skip"));
    }
    QVERIFY(skip);
    QVERIFY(view.receiver()->toPlainText().isEmpty());
}

void AccountViewsTest::keycaps_data()
{
    QTest::addColumn<double>("phase");
    QTest::addColumn<QString>("name");
    QTest::newRow("0.5") << 0.5 << "keycaps-0.5";
    QTest::newRow("1.5") << 1.5 << "keycaps-1.5";
}

void AccountViewsTest::keycaps()
{
    QFETCH(double, phase);
    QFETCH(QString, name);
    OnboardingKeyPrompt keys;
    keys.setAutoFillBackground(true);
    QPalette pal = keys.palette();
    pal.setColor(QPalette::Window, QColor(45, 106, 207));
    keys.setPalette(pal);
    keys.setKeys({"⌃", "⌥", "Space"});
    keys.setFixedPhase(phase);
    checkRender(keys, name, keys.sizeHint());
}

// Whatever the keys, the rings round them (growing to 1.4 times a key) and
// the glow of held keys are drawn whole inside the size the prompt asks for:
// nothing drawn touches its edges at any phase.
void AccountViewsTest::keyRingsStayInside_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("one narrow key") << QStringList{"Fn"};
    QTest::newRow("one wide key") << QStringList{"Right Ctrl"};
    QTest::newRow("narrow then wide") << QStringList{"Ctrl", "Space"};
    QTest::newRow("wide then narrow") << QStringList{"Right Ctrl", "X"};
    QTest::newRow("three keys") << QStringList{"Super", "Shift", "Scroll Lock"};
}

void AccountViewsTest::keyRingsStayInside()
{
    QFETCH(QStringList, keys);
    OnboardingKeyPrompt prompt;
    prompt.setKeys(keys);
    const QSize needed = prompt.sizeHint();
    prompt.resize(needed);
    // Every ring phase (the first second of each two), then held.
    QList<std::optional<double>> phases;
    for (int i = 0; i < 20; ++i)
        phases << i / 20.0;
    phases << std::nullopt;
    for (const std::optional<double> &phase : phases) {
        prompt.setHeld(!phase);
        prompt.setFixedPhase(phase.value_or(0));
        QImage picture(needed, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        prompt.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        QRect drawn;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qAlpha(picture.pixel(x, y)) > 0)
                    drawn |= QRect(x, y, 1, 1);
        const QString at = phase ? QStringLiteral("phase %1").arg(*phase) : QStringLiteral("held");
        QVERIFY2(!drawn.isEmpty(), qPrintable(at));
        // Inside by at least a pixel on every side: nothing was cut.
        QVERIFY2(QRect(QPoint(1, 1), needed - QSize(2, 2)).contains(drawn),
                 qPrintable(QStringLiteral("%1: drawn %2,%3 %4x%5 in %6x%7")
                                .arg(at)
                                .arg(drawn.x())
                                .arg(drawn.y())
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(needed.width())
                                .arg(needed.height())));
    }
}

// A press on the prompt is its own (a click toggles a take); passed on, it
// would reach a window's drag handle and start moving the window.
void AccountViewsTest::keyPromptKeepsItsPress()
{
    OnboardingKeyPrompt keys;
    keys.setKeys({"Ctrl", "Space"});
    keys.resize(keys.sizeHint());
    keys.show();
    const QPointF at(keys.width() / 2.0, keys.height() / 2.0);
    const auto pressAccepted = [&](Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, at, keys.mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(&keys, &press);
        return press.isAccepted();
    };
    QVERIFY(pressAccepted(Qt::LeftButton));
    QVERIFY(!pressAccepted(Qt::RightButton));
}

void AccountViewsTest::upgradePage_data()
{
    QTest::addColumn<bool>("pro");
    QTest::newRow("free") << false;
    QTest::newRow("pro") << true;
}

void AccountViewsTest::upgradePage()
{
    QFETCH(bool, pro);
    PlanRig rig;
    rig.subscription = VantorixSubscription{};
    rig.subscription->plan = pro ? "pro" : "free";
    VantorixUsageStatus u;
    u.usage_unit = "words";
    u.usage_limit = 2000;
    u.words_used = 500;
    u.words_remaining = 1500;
    rig.usage = u;
    VantorixPlanPrice price;
    price.plan = "pro";
    price.monthly_price = "$12";
    price.yearly_price = "$120";
    price.yearly_save_percent = 17;
    rig.plans = {price};
    MemoryUrlOpener opener;
    int backs = 0;
    UpgradePageModel model(rig.store, opener, "https://vantorix.example", [&] { ++backs; });
    UpgradePageView view(model);
    checkRender(view, pro ? "upgrade-pro" : "upgrade-free", QSize(700, 640));
    QCoreApplication::processEvents();
    const QStringList texts = view.texts();
    if (pro) {
        QVERIFY(texts.contains("No limit"));
        QVERIFY(texts.contains("Manage your plan on vantorix.example"));
    } else {
        QVERIFY(texts.contains(QLocale().toString(1500) + " words left"));
        QVERIFY(texts.contains("Continue on vantorix.example"));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(opener.opened.value(0), QUrl("https://vantorix.example/vantorix/dashboard/upgrade?plan=pro"));
    }
    QTest::keyClick(&view, Qt::Key_Escape);
    QCOMPARE(backs, 1);
}

void AccountViewsTest::helpPanel()
{
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    MemoryPrivacySettings settings;
    PermissionHelpController controller({nullptr, nullptr}, permissions, settings, notifications, clock);
    controller.show(PrivacyPane::Accessibility);
    QCoreApplication::processEvents();
    PermissionHelpBar bar(controller);
    checkRender(bar, "help-panel", QSize(440, 108));
}

// A desktop without a settings program: the panel says none opened and
// names where to turn Vantorix on, with no arrow pointing at nothing.
void AccountViewsTest::helpPanelWithoutASettingsProgram()
{
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    MemoryPrivacySettings settings;
    settings.paneOpens = false;
    settings.applicationOpensOk = false;
    PermissionHelpController controller({nullptr, nullptr}, permissions, settings, notifications, clock);
    controller.show(PrivacyPane::Contacts);
    QCoreApplication::processEvents();
    QVERIFY(!controller.settingsOpened());
    PermissionHelpBar bar(controller);
    QCOMPARE(bar.lines(), (QStringList{"No settings program opened.", "Turn on Vantorix in Contacts"}));
    checkRender(bar, "help-panel-no-settings", QSize(440, 108));

    settings.applicationOpensOk = true; // a settings program comes
    controller.show(PrivacyPane::Contacts);
    QCoreApplication::processEvents();
    QVERIFY(controller.settingsOpened());
    QCOMPARE(bar.lines(), (QStringList{"Turn on Vantorix in", "Contacts"}));

    // A microphone the program cannot use: the desktop asks no consent for
    // it, the advice is the sound settings' input.
    permissions.microphone = Permissions::Status::Denied;
    controller.show(PrivacyPane::Microphone);
    QCoreApplication::processEvents();
    QCOMPARE(bar.lines(), (QStringList{"Choose the microphone in", "Sound settings"}));
    settings.applicationOpensOk = false;
    controller.show(PrivacyPane::Microphone);
    QCoreApplication::processEvents();
    QCOMPARE(bar.lines(), (QStringList{"No settings program opened.", "Choose the microphone in Sound settings"}));
}

// The panel never takes the keyboard: Esc in the program's window that
// opened it closes it while it shows, and is that window's own otherwise.
void AccountViewsTest::escapeClosesTheHelpPanel_data()
{
    QTest::addColumn<bool>("panelShown");
    QTest::newRow("panel shown") << true;
    QTest::newRow("panel closed") << false;
}

void AccountViewsTest::escapeClosesTheHelpPanel()
{
    QFETCH(bool, panelShown);
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    MemoryPrivacySettings settings;
    // The controller's own panel, as the program makes it.
    PermissionHelpBar *bar = nullptr;
    PermissionHelpController::Hooks hooks;
    hooks.makePanel = [&bar](PermissionHelpController &c) {
        auto made = std::make_unique<PermissionHelpBar>(c);
        bar = made.get();
        return made;
    };
    PermissionHelpController controller(std::move(hooks), permissions, settings, notifications, clock);
    controller.show(PrivacyPane::Accessibility);
    QTRY_VERIFY(bar && bar->isVisible());
    if (!panelShown)
        controller.hide();
    // The settings window, its field focused, with an Esc of its own.
    QWidget window;
    auto *field = new QLineEdit(&window);
    int windowEscapes = 0;
    auto *own = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    connect(own, &QShortcut::activated, &window, [&windowEscapes] { ++windowEscapes; });
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QCOMPARE(windowEscapes, panelShown ? 0 : 1);
}

// The panel's window is cut to the card (and the arrow when it shows), with
// or without a compositing manager: the shadow and the space round the arrow,
// which would draw black, are left out, and the card stays where it is drawn.
void AccountViewsTest::helpPanelShape_data()
{
    QTest::addColumn<bool>("settingsOpen");
    QTest::newRow("settings open") << true;
    QTest::newRow("no settings program") << false;
}

void AccountViewsTest::helpPanelShape()
{
    QFETCH(bool, settingsOpen);
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    MemoryPrivacySettings settings;
    settings.paneOpens = settingsOpen;
    settings.applicationOpensOk = settingsOpen;
    PermissionHelpController controller({nullptr, nullptr}, permissions, settings, notifications, clock);
    controller.show(PrivacyPane::Microphone);
    QCoreApplication::processEvents();
    PermissionHelpBar bar(controller);
    bar.resize(440, 108);
    bar.setAttribute(Qt::WA_DontShowOnScreen);
    bar.show();
    const QRegion outline = DrawnOutlines::drawnOutlineOf(&bar);
    QVERIFY(outline.contains(QPoint(220, 68))); // the card
    QVERIFY(outline.contains(QPoint(30, 60))); // its left end, where it is drawn
    QVERIFY(!outline.contains(QPoint(220, 104))); // its shadow
    QVERIFY(!outline.contains(QPoint(20, 10))); // beside the arrow
    QVERIFY(!outline.contains(QPoint(3, 60))); // left of the card
    const QPoint onArrow = QPointF(62 + 69, 6).toPoint();
    QCOMPARE(outline.contains(onArrow), settingsOpen);
    // Everything the window draws is inside its shape.
    const QImage image = bar.grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255)
                QVERIFY2(outline.contains(QPoint(x, y)), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void AccountViewsTest::permissionsBanner()
{
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    permissions.microphone = Permissions::Status::Denied;
    permissions.accessibility = true;
    QList<PrivacyPane> helps;
    PermissionsSectionAppView section(
        new PermissionsSectionModel(permissions, notifications, clock, [&](PrivacyPane p) { helps << p; }));
    checkRender(section, "permissions-banner", QSize(620, 520));
    QVERIFY(section.banner());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *mic = section.findChild<QPushButton *>("permission-microphone-access");
    QVERIFY(mic);
    QCOMPARE(mic->text(), QString("Open Settings"));
    QCOMPARE(mic->accessibleName(), QString("Open Microphone Access settings"));
    mic->click();
    QCOMPARE(helps, QList<PrivacyPane>{PrivacyPane::Microphone});
}

void AccountViewsTest::permissionCardsMadeAgainOnlyWhenTheyChange()
{
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    permissions.microphone = Permissions::Status::Denied;
    PermissionsSectionAppView section(new PermissionsSectionModel(permissions, notifications, clock, {}));
    // Made with the statuses as they are, before it is shown.
    QVERIFY(section.banner());
    QPointer<QPushButton> mic = section.findChild<QPushButton *>("permission-microphone-access");
    QVERIFY(mic);
    section.resize(620, 520);
    section.setAttribute(Qt::WA_DontShowOnScreen);
    section.show(); // reads the statuses again: nothing changed
    section.model().refreshStatuses();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(mic);
    QCOMPARE(section.findChildren<QPushButton *>("permission-microphone-access").size(), 1);

    permissions.microphone = Permissions::Status::NotDetermined;
    section.model().refreshStatuses();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mic);
    mic = section.findChild<QPushButton *>("permission-microphone-access");
    QVERIFY(mic);
    QCOMPARE(mic->text(), QString("Enable"));
}

void AccountViewsTest::prompts()
{
    int settingsOpened = 0;
    int dismissed = 0;
    MicrophonePermissionView mic([&] { ++settingsOpened; }, [&] { ++dismissed; });
    checkRender(mic, "microphone-prompt");
    for (QPushButton *b : mic.findChildren<QPushButton *>())
        if (b->text() == "OK")
            b->click();
    QCOMPARE(dismissed, 1);
    QCOMPARE(settingsOpened, 0);

    std::optional<bool> answer;
    auto *ask = new ConnectConfirmPrompt("<b>mallory</b>@x.io", [&](bool a) { answer = a; });
    QVERIFY(ask->question().contains("<b>mallory</b>@x.io"));
    checkRender(*ask, "connect-prompt", QSize(380, 140));
    ask->close();
    QCOMPARE(answer, std::optional<bool>(false));

    // One prompt window: a second show brings the same one forward; OK closes it.
    int helps = 0;
    MicrophonePermissionPrompt prompt([&] { ++helps; });
    prompt.showMicrophonePermissionPrompt();
    QWidget *first = prompt.window();
    QVERIFY(first);
    first->setAttribute(Qt::WA_DontShowOnScreen);
    prompt.showMicrophonePermissionPrompt();
    QCOMPARE(prompt.window(), first);
    prompt.microphonePromptOpenSettings();
    QCOMPARE(helps, 1);
    QVERIFY(!prompt.window());
    prompt.closeMicrophonePermissionPrompt(); // nothing open: nothing happens
}

// The application's icon heads the sign-in screens, the onboarding and the
// permission prompts, whatever icon theme the desktop has.
void AccountViewsTest::applicationIconShows_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("sign-in page") << "sign-in";
    QTest::newRow("sign-in panel") << "panel";
    QTest::newRow("onboarding") << "onboarding";
    QTest::newRow("microphone prompt") << "microphone";
    QTest::newRow("help panel") << "help";
}

void AccountViewsTest::applicationIconShows()
{
    QFETCH(QString, view);
    harness::Harness h;
    ManualClock clock;
    NotificationCenter notifications;
    MemoryPermissions permissions;
    MemoryPrivacySettings settings;
    PermissionHelpController help({nullptr, nullptr}, permissions, settings, notifications, clock);
    std::unique_ptr<QWidget> widget;
    QRect iconArea; // where a painted icon goes; labels say it themselves
    if (view == "sign-in") {
        LoginView::Deps d;
        d.makeEmailSteps = [](std::function<void()>) { return emailSteps(false); };
        d.reduceMotion = true;
        widget = std::make_unique<LoginView>(std::move(d));
        widget->resize(900, 600);
    } else if (view == "panel") {
        CompactSignInView::Deps d;
        d.reason = "Sign in to keep dictating.";
        d.makeEmailSteps = [](auto, std::function<void()>) { return new LoginEmailSteps({}, true); };
        widget = std::make_unique<CompactSignInView>(std::move(d));
    } else if (view == "onboarding") {
        OnboardingView::Deps d;
        d.viewModel = h.vm.get();
        d.defaults = &h.defaults;
        d.permissions = &permissions;
        d.scheduler = &h.clock;
        d.reduceMotion = true;
        widget = std::make_unique<OnboardingView>(std::move(d));
        widget->resize(1000, 600);
    } else if (view == "microphone") {
        widget = std::make_unique<MicrophonePermissionView>([] {}, [] {});
    } else {
        help.show(PrivacyPane::Accessibility);
        QCoreApplication::processEvents();
        widget = std::make_unique<PermissionHelpBar>(help);
        widget->resize(440, 108);
        iconArea = QRect(24, 46, 44, 44);
    }
    widget->setAttribute(Qt::WA_DontShowOnScreen);
    widget->show();
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    if (iconArea.isNull()) {
        // The largest picture in a label is the icon.
        for (QLabel *label : widget->findChildren<QLabel *>())
            if (label->isVisible() && !label->pixmap().isNull()
                && label->width() * label->height() > iconArea.width() * iconArea.height())
                iconArea = QRect(label->mapTo(widget.get(), QPoint(0, 0)), label->size());
        QVERIFY2(!iconArea.isNull(), "no picture in any label");
    }
    // A good part of a square icon's area is its tile.
    QVERIFY2(iconTilePixels(image, iconArea) * 3 > iconArea.width() * iconArea.height(),
             qPrintable(QString("%1 of %2 pixels are the icon's")
                            .arg(iconTilePixels(image, iconArea))
                            .arg(iconArea.width() * iconArea.height())));
}

VANTORIX_TEST(AccountViewsTest)
#include "tst_AccountViews.moc"
