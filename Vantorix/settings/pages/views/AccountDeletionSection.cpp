#include "settings/pages/views/AccountDeletionSection.h"

#include "account/PlanStore.h"
#include "settings/AccountDeletionModel.h"
#include "settings/views/SettingsSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *deletionLabel(const QString &text, int pixelSize, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

QPalette redInk(QPalette palette)
{
    palette.setColor(QPalette::WindowText, QColor(0xd7, 0x26, 0x1e));
    palette.setColor(QPalette::ButtonText, QColor(0xd7, 0x26, 0x1e));
    return palette;
}

} // namespace

AccountDeletionSection::AccountDeletionSection(AccountDeletionModel *model, PlanStore *plan, QString keptNoticeHost,
                                               std::function<void(const QString &)> openLink, QWidget *parent)
    : QWidget(parent), m_model(model), m_plan(plan), m_host(std::move(keptNoticeHost)), m_openLink(std::move(openLink))
{
    m_model->setParent(this);
    auto *section = new SettingsSection(QStringLiteral("Delete account"), this);
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 4, 0, 4);

    m_row = new QWidget(body);
    auto *rowText = new QVBoxLayout;
    rowText->setSpacing(3);
    rowText->addWidget(deletionLabel(QStringLiteral("Delete account"), 14, QFont::Medium, m_row));
    auto *explain = deletionLabel(QStringLiteral("Deletes your dictations, recordings and settings for good."), 12,
                                  QFont::Normal, m_row);
    explain->setForegroundRole(QPalette::PlaceholderText);
    rowText->addWidget(explain);
    m_delete = new QPushButton(QStringLiteral("Delete…"), m_row);
    m_delete->setObjectName(QStringLiteral("account-delete-open"));
    m_delete->setPalette(redInk(m_delete->palette()));
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->addLayout(rowText, 1);
    row->addWidget(m_delete, 0, Qt::AlignVCenter);
    bodyLayout->addWidget(m_row);

    m_confirmation = new QWidget(body);
    auto *confirm = new QVBoxLayout(m_confirmation);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(12);
    m_question = deletionLabel(QStringLiteral("Delete ") + m_model->email() + QLatin1Char('?'), 14, QFont::DemiBold,
                               m_confirmation);
    confirm->addWidget(m_question);
    m_bullets = new QWidget(m_confirmation);
    auto *bullets = new QVBoxLayout(m_bullets);
    bullets->setContentsMargins(0, 0, 0, 0);
    bullets->setSpacing(6);
    confirm->addWidget(m_bullets);
    auto *problemRow = new QHBoxLayout;
    problemRow->setSpacing(8);
    m_problem = deletionLabel(QString(), 12, QFont::Normal, m_confirmation);
    m_problem->setObjectName(QStringLiteral("account-delete-problem"));
    m_problem->setPalette(redInk(m_problem->palette()));
    m_problem->setWordWrap(true);
    m_link = new QPushButton(m_confirmation);
    m_link->setObjectName(QStringLiteral("account-delete-link"));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    problemRow->addWidget(m_problem, 1);
    problemRow->addWidget(m_link);
    confirm->addLayout(problemRow);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), m_confirmation);
    m_cancel->setObjectName(QStringLiteral("account-delete-cancel"));
    m_confirm = new QPushButton(QStringLiteral("Delete my account"), m_confirmation);
    m_confirm->setObjectName(QStringLiteral("account-delete-confirm"));
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: #d7261e; color: white; border-radius: 6px; "
                                            "padding: 5px 12px; } QPushButton:disabled { background: #e8928e; }"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    buttons->addStretch(1);
    confirm->addLayout(buttons);
    bodyLayout->addWidget(m_confirmation);
    section->setContent(body);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(section);

    connect(m_delete, &QPushButton::clicked, m_model, &AccountDeletionModel::open);
    connect(m_cancel, &QPushButton::clicked, m_model, &AccountDeletionModel::cancel);
    connect(m_confirm, &QPushButton::clicked, m_model, &AccountDeletionModel::startDeletion);
    connect(m_link, &QPushButton::clicked, this, [this] {
        if (m_model->problem() && m_openLink)
            m_openLink(AccountDeletionModel::problemLinkPath(*m_model->problem()));
    });
    connect(m_model, &AccountDeletionModel::changed, this, &AccountDeletionSection::refresh);
    if (m_plan)
        connect(m_plan, &PlanStore::changed, this, &AccountDeletionSection::refresh);
    refresh();
}

QString AccountDeletionSection::keptNoticeText(const QString &host)
{
    return QStringLiteral("Your Marrowfen sign-in was kept, because a team or another Marrowfen product uses it. "
                          "To remove it too, ask at ")
        + host + QStringLiteral("/data-deletion.");
}

QStringList AccountDeletionSection::consequences() const
{
    QStringList lines{QStringLiteral("Your dictations, recordings, dictionary and playbooks are deleted."),
                      QStringLiteral("Your sign-in is deleted too, unless a team also uses it.")};
    if (m_plan && m_plan->isPro())
        lines.append(QStringLiteral("A plan paid on the web ends now, with no refund."));
    lines.append(QStringLiteral("This can’t be undone."));
    return lines;
}

void AccountDeletionSection::refresh()
{
    const bool open = m_model->isOpen();
    m_row->setVisible(!open);
    m_confirmation->setVisible(open);
    QLayout *bullets = m_bullets->layout();
    while (QLayoutItem *item = bullets->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &line : consequences()) {
        auto *label = deletionLabel(QStringLiteral("–  ") + line, 12, QFont::Normal, m_bullets);
        label->setForegroundRole(QPalette::PlaceholderText);
        label->setWordWrap(true);
        bullets->addWidget(label);
    }
    const auto problem = m_model->problem();
    m_problem->setVisible(problem.has_value());
    m_problem->setText(problem ? AccountDeletionModel::problemMessage(*problem) : QString());
    const QString linkTitle = problem ? AccountDeletionModel::problemLinkTitle(*problem) : QString();
    m_link->setVisible(!linkTitle.isEmpty());
    m_link->setText(linkTitle);
    const bool deleting = m_model->isDeleting();
    m_cancel->setEnabled(!deleting);
    m_confirm->setEnabled(!deleting);
    m_confirm->setText(deleting ? QStringLiteral("Deleting…") : QStringLiteral("Delete my account"));
    if (m_model->showsKeptNotice() && !m_notice) {
        m_notice = new QMessageBox(QMessageBox::Information, QStringLiteral("Your Vantorix data is deleted"),
                                   keptNoticeText(m_host), QMessageBox::Ok, window());
        m_notice->setTextFormat(Qt::PlainText);
        m_notice->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_notice, &QMessageBox::finished, m_model, &AccountDeletionModel::acknowledgeKeptNotice);
        m_notice->open();
    }
}

#include "moc_AccountDeletionSection.cpp"
