#pragma once
// The full-window sign-in page: the sea on the left and, on the right, the
// product name, the promise, and either the three ways in (Google and Apple
// in the browser, e-mail here) or the e-mail code steps.

#include <QUrl>
#include <QWidget>
#include <functional>

class GlassButton;
class LoginEmailSteps;
class LoginEmailStepsView;
class QStackedLayout;

class LoginView : public QWidget {
    Q_OBJECT
public:
    enum class Step { Start, Email };
    struct Deps {
        // A fresh e-mail steps model (regular form) whose back control calls onBack.
        std::function<LoginEmailSteps *(std::function<void()> onBack)> makeEmailSteps;
        std::function<void(const QString &provider)> startBrowserSignIn;
        std::function<void(const QUrl &)> openLink;
        QString webSite;
        bool reduceMotion = false;
    };

    explicit LoginView(Deps deps, QWidget *parent = nullptr);

    Step step() const { return m_step; }
    void setStep(Step step);
    LoginEmailStepsView *emailSteps() const { return m_emailView; }
    GlassButton *googleButton() const { return m_google; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Deps m_deps;
    Step m_step = Step::Start;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_start = nullptr;
    GlassButton *m_google = nullptr;
    LoginEmailStepsView *m_emailView = nullptr;
};
