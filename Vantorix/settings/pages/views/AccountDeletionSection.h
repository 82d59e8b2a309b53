#pragma once
// The "Delete account" section: the row with "Delete…", or the confirmation
// (what goes, the problem line with its link, "Cancel" and "Delete my
// account"), and the notice when the service kept the sign-in.
// AccountDeletionModel decides.

#include <QPointer>
#include <QWidget>
#include <functional>

class AccountDeletionModel;
class PlanStore;
class QLabel;
#include <QMessageBox>
class QPushButton;
class SettingsSection;

class AccountDeletionSection : public QWidget {
    Q_OBJECT
public:
    // Takes the model over; plan may be null (free plan); openLink opens a path of the web site.
    AccountDeletionSection(AccountDeletionModel *model, PlanStore *plan, QString keptNoticeHost,
                           std::function<void(const QString &path)> openLink, QWidget *parent = nullptr);

    AccountDeletionModel &model() const { return *m_model; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *linkButton() const { return m_link; }
    QLabel *problemLabel() const { return m_problem; }
    QStringList consequences() const;
    QMessageBox *keptNotice() const { return m_notice; }
    static QString keptNoticeText(const QString &host);

private:
    void refresh();

    AccountDeletionModel *m_model;
    QPointer<PlanStore> m_plan;
    QString m_host;
    std::function<void(const QString &)> m_openLink;
    QWidget *m_row;
    QWidget *m_confirmation;
    QLabel *m_question;
    QWidget *m_bullets;
    QLabel *m_problem;
    QPushButton *m_link;
    QPushButton *m_delete;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    QPointer<QMessageBox> m_notice;
};
