#pragma once
// The profile menu that opens from the sidebar's account row: the e-mail and
// the plan line, Settings (checked while the settings page shows), then under
// "ACCOUNT" Edit Profile and Billing (web pages) and Log Out. Every command
// runs, then closes the menu. The arrow keys move through the commands,
// Return (or Space) runs the one the keyboard is on, Esc closes the menu.

#include <QFrame>
#include <functional>

class QKeyEvent;
class QPushButton;

class ProfileMenu : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> openSettings;
        std::function<void()> editProfile;
        std::function<void()> billing;
        std::function<void()> logOut;
    };

    ProfileMenu(const QString &email, const QString &planLine, bool settingsSelected, Actions actions,
                QWidget *parent = nullptr);

    QPushButton *row(const QString &title) const;

Q_SIGNALS:
    void closed();

protected:
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool answerKey(QKeyEvent *event);
    QPushButton *addRow(const QString &title, const QString &symbol, bool selected, bool red,
                        std::function<void()> action);

    Actions m_actions;
    QList<QPushButton *> m_rows;
};
