#pragma once
// The compact sign-in card: the product and the reason on the left, the three
// ways in (or the e-mail steps, compact) on the right, a close button over
// the top-right corner. The reason is shown as plain text.

#include "api/SignInRecords.h"

#include <QUrl>
#include <QWidget>
#include <functional>

class GlassButton;
class LoginEmailSteps;
class LoginEmailStepsView;
class QStackedLayout;

class CompactSignInView : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        QString reason;
        std::function<void(const QString &provider)> onWebSignIn;
        std::function<void(const VantorixConnectSession &)> onSignedIn;
        std::function<void()> onClose;
        // A fresh compact e-mail steps model.
        std::function<LoginEmailSteps *(std::function<void(const VantorixConnectSession &)> onSignedIn,
                                        std::function<void()> onBack)>
            makeEmailSteps;
        std::function<void(const QUrl &)> openLink;
        QString webSite;
    };

    explicit CompactSignInView(Deps deps, QWidget *parent = nullptr);

    bool showsEmailSteps() const { return m_emailView != nullptr; }
    void showEmailSteps();
    void showButtons();
    GlassButton *googleButton() const { return m_google; }
    GlassButton *closeButton() const { return m_close; }
    LoginEmailStepsView *emailSteps() const { return m_emailView; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Deps m_deps;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_buttons = nullptr;
    GlassButton *m_google = nullptr;
    GlassButton *m_close = nullptr;
    LoginEmailStepsView *m_emailView = nullptr;
};
