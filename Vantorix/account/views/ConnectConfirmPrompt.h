#pragma once
// Asks before a sign-in link that nobody here asked for switches the account:
// "Sign in as <e-mail>?" (the e-mail as plain text), Connect or Cancel.

#include <QWidget>
#include <functional>

class QLabel;

class ConnectConfirmPrompt : public QWidget {
    Q_OBJECT
public:
    ConnectConfirmPrompt(const QString &email, std::function<void(bool accept)> answer, QWidget *parent = nullptr);
    QString question() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void answer(bool accept);
    std::function<void(bool)> m_answer;
    QLabel *m_question = nullptr;
};
