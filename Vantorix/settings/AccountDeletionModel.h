#pragma once
// The account deletion section's states: the row, the confirmation, the
// running request, its problem line and the notice that the sign-in was kept.
// One request at a time; while it runs nothing closes the confirmation
// (Cancel and Escape do nothing). Either success removes the account's local
// takes and recordings; the kept sign-in is signed out after the notice.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include <QCoroTask>

class AccountDeletionModel : public QObject {
    Q_OBJECT
public:
    enum class Problem { NotAvailable, PaidPlan, Failed };

    struct Actions {
        // Sends the deletion with the confirmation text; true when the service kept the sign-in.
        std::function<QCoro::Task<bool>(QString confirm)> deleteAccount;
        // The account's unsent takes and stored call recordings go.
        std::function<void()> removeLocalRecordings;
        std::function<void()> signOut;
    };

    AccountDeletionModel(QString email, Actions actions, QObject *parent = nullptr);

    QString email() const { return m_email; }
    bool isOpen() const { return m_open; }
    bool isDeleting() const { return m_deleting; }
    std::optional<Problem> problem() const { return m_problem; }
    bool showsKeptNotice() const { return m_keptNotice; }
    int requestsSent() const { return m_requests; }

    static QString problemMessage(Problem problem);
    // The link button's text and its path on the web site (none for Failed).
    static QString problemLinkTitle(Problem problem);
    static QString problemLinkPath(Problem problem);

    void open(); // "Delete…"
    void cancel(); // "Cancel": nothing while the request runs
    // Escape: closes the confirmation, swallowed while the request runs; false
    // when the section has nothing to close (the key goes on to the page).
    bool escape();
    void startDeletion();
    void acknowledgeKeptNotice(); // the notice's "OK"

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> run(QPointer<AccountDeletionModel> self, std::function<QCoro::Task<bool>(QString)> call,
                                 QString email);
    void finish(std::optional<bool> kept, std::optional<Problem> problem);

    QString m_email;
    Actions m_actions;
    bool m_open = false;
    bool m_deleting = false;
    std::optional<Problem> m_problem;
    bool m_keptNotice = false;
    int m_requests = 0;
};
