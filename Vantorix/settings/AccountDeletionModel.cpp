#include "settings/AccountDeletionModel.h"

#include "api/AccountDeleteError.h"
#include "foundation/DetachedTask.h"
#include "foundation/FileLog.h"

AccountDeletionModel::AccountDeletionModel(QString email, Actions actions, QObject *parent)
    : QObject(parent), m_email(std::move(email)), m_actions(std::move(actions))
{}

QString AccountDeletionModel::problemMessage(Problem problem)
{
    switch (problem) {
    case Problem::NotAvailable:
        return QStringLiteral("Deleting isn’t available here yet. You can ask for it on the website.");
    case Problem::PaidPlan:
        return QStringLiteral("Your paid plan couldn’t be cancelled. Cancel it in Billing, then try again.");
    case Problem::Failed:
        break;
    }
    return QStringLiteral("Couldn’t delete the account. Check your connection and try again.");
}

QString AccountDeletionModel::problemLinkTitle(Problem problem)
{
    switch (problem) {
    case Problem::NotAvailable:
        return QStringLiteral("Open the page");
    case Problem::PaidPlan:
        return QStringLiteral("Open Billing");
    case Problem::Failed:
        break;
    }
    return {};
}

QString AccountDeletionModel::problemLinkPath(Problem problem)
{
    switch (problem) {
    case Problem::NotAvailable:
        return QStringLiteral("/data-deletion");
    case Problem::PaidPlan:
        return QStringLiteral("/vantorix/billing");
    case Problem::Failed:
        break;
    }
    return {};
}

void AccountDeletionModel::open()
{
    m_problem.reset();
    m_open = true;
    Q_EMIT changed();
}

void AccountDeletionModel::cancel()
{
    if (m_deleting || !m_open)
        return;
    m_open = false;
    m_problem.reset();
    Q_EMIT changed();
}

bool AccountDeletionModel::escape()
{
    if (m_deleting || m_keptNotice)
        return true;
    if (!m_open)
        return false;
    cancel();
    return true;
}

void AccountDeletionModel::startDeletion()
{
    if (m_deleting || !m_actions.deleteAccount)
        return;
    m_deleting = true;
    m_problem.reset();
    ++m_requests;
    Q_EMIT changed();
    startDetached(run(QPointer<AccountDeletionModel>(this), m_actions.deleteAccount, m_email),
                  QStringLiteral("[AccountDeletionModel] delete"));
}

QCoro::Task<void> AccountDeletionModel::run(QPointer<AccountDeletionModel> self,
                                            std::function<QCoro::Task<bool>(QString)> call, QString email)
{
    std::optional<bool> kept;
    std::optional<Problem> problem;
    try {
        kept = co_await call(email);
    } catch (const AccountDeleteError &e) {
        problem = e.errorCase() == AccountDeleteError::Case::paidPlan ? Problem::PaidPlan : Problem::NotAvailable;
    } catch (const std::exception &e) {
        verboseLog(
            QStringLiteral("[AccountDeletionModel] Deleting the account failed: %1").arg(QString::fromUtf8(e.what())));
        problem = Problem::Failed;
    }
    if (self)
        self->finish(kept, problem);
}

void AccountDeletionModel::finish(std::optional<bool> kept, std::optional<Problem> problem)
{
    m_deleting = false;
    if (problem) {
        m_problem = problem;
        Q_EMIT changed();
        return;
    }
    // The account is gone on the service: what it owned here goes too, whether
    // or not the sign-in was kept, so nothing of it is sent again later.
    if (m_actions.removeLocalRecordings)
        m_actions.removeLocalRecordings();
    if (kept.value_or(false)) {
        m_keptNotice = true;
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    if (m_actions.signOut)
        m_actions.signOut();
}

void AccountDeletionModel::acknowledgeKeptNotice()
{
    if (!m_keptNotice)
        return;
    m_keptNotice = false;
    Q_EMIT changed();
    if (m_actions.signOut)
        m_actions.signOut();
}

#include "moc_AccountDeletionModel.cpp"
