#include "chatviews/views/EmployeeSwitcherPopover.h"

#include "chatviews/EmployeeChatPageModel.h"
#include "chatviews/views/EmployeeSwitcherRow.h"

#include "chat/EmployeeChatStore.h"

#include <QVBoxLayout>

EmployeeSwitcherPopover::EmployeeSwitcherPopover(EmployeeChatStore &store, AvatarImageCache &avatars,
                                                 QString avatarBase, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_store(&store), m_avatars(avatars), m_avatarBase(std::move(avatarBase))
{
    setObjectName(QStringLiteral("employeeSwitcher"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(kWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(6, 6, 6, 6);
    m_column->setSpacing(0);
    connect(&store, &EmployeeChatStore::employeesChanged, this, &EmployeeSwitcherPopover::rebuild);
    connect(&store, &EmployeeChatStore::selectedEmployeeIdChanged, this, &EmployeeSwitcherPopover::rebuild);
    rebuild();
}

void EmployeeSwitcherPopover::rebuild()
{
    // A line may be in the middle of its own click: it goes once that ends.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
    m_dividers = 0;
    if (!m_store)
        return;
    for (const employeechat::SwitcherLine &line :
         employeechat::switcherLines(m_store->employees(), m_store->selectedEmployeeId())) {
        auto *row = new EmployeeSwitcherRow(line.employee, line.selected, m_avatars, m_avatarBase, this);
        const QString id = line.employee.id;
        connect(row, &EmployeeSwitcherRow::tapped, this, [this, id] { Q_EMIT selected(id); });
        m_column->addWidget(row);
        m_rows.append(row);
        if (line.dividerAfter) {
            auto *divider = new QFrame(this);
            divider->setFrameShape(QFrame::HLine);
            divider->setFrameShadow(QFrame::Plain);
            divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 38);"));
            m_column->addWidget(divider);
            ++m_dividers;
        }
    }
    adjustSize();
}

#include "moc_EmployeeSwitcherPopover.cpp"
