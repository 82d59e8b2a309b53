#pragma once
// The three ways to sign in, stacked: Google and Apple (in the browser) and
// e-mail, with the note that the browser comes back here. The sign-in page and
// the compact panel show it at their own sizes.

#include <QWidget>

class GlassButton;

class SignInChoices : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int buttonHeight;
        int spacing;
        double noteFontSize;
    };

    explicit SignInChoices(Metrics metrics, QWidget *parent = nullptr);
    GlassButton *googleButton() const { return m_google; }

Q_SIGNALS:
    // "google" or "apple".
    void browserSignInChosen(const QString &provider);
    void emailChosen();

private:
    GlassButton *m_google = nullptr;
};
