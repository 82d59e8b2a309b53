#pragma once
// The e-mail code steps drawn over a LoginEmailSteps model: the address field
// and "Email me a code", then the code boxes and "Sign in", with the error
// line below. Service messages are shown as plain text.

#include <QWidget>

class LoginEmailSteps;
class GlassButton;
class LoginCodeBoxes;
class QLabel;
class QLineEdit;
class QStackedLayout;

class LoginEmailStepsView : public QWidget {
    Q_OBJECT
public:
    // The view owns the model.
    LoginEmailStepsView(LoginEmailSteps *model, QWidget *parent = nullptr);

    LoginEmailSteps &model() { return *m_model; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *codeField() const { return m_code; }
    LoginCodeBoxes *codeBoxes() const { return m_boxes; }
    GlassButton *mainButton() const;

private:
    void sync();

    LoginEmailSteps *m_model;
    QStackedLayout *m_stack = nullptr;
    QLineEdit *m_address = nullptr;
    GlassButton *m_send = nullptr;
    QLabel *m_sentence = nullptr;
    QLineEdit *m_code = nullptr;
    LoginCodeBoxes *m_boxes = nullptr;
    GlassButton *m_signIn = nullptr;
    GlassButton *m_resend = nullptr;
    QLabel *m_error = nullptr;
};
