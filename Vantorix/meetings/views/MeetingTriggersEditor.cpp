#include "meetings/views/MeetingTriggersEditor.h"

#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

MeetingTriggersEditor::MeetingTriggersEditor(TriggersEditorModel &model, QWidget *parent)
    : QWidget(parent), m_model(model)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(meetingwidgets::text(QStringLiteral("When it hears a phrase"), 13, QFont::Medium, false, this));
    titles->addWidget(meetingwidgets::text(QStringLiteral("Write a message in the call's chat when someone says it"),
                                           12, QFont::Normal, true, this));
    header->addLayout(titles, 1);
    m_add = new QPushButton(QStringLiteral("Add phrase"), this);
    m_add->setObjectName(QStringLiteral("add-phrase-button"));
    header->addWidget(m_add, 0, Qt::AlignTop);
    column->addLayout(header);
    m_rowsLayout = new QVBoxLayout;
    m_rowsLayout->setSpacing(6);
    column->addLayout(m_rowsLayout);
    m_saveLine = new QWidget(this);
    auto *save = new QHBoxLayout(m_saveLine);
    save->setContentsMargins(0, 0, 0, 0);
    save->addStretch(1);
    m_revert = new QPushButton(QStringLiteral("Revert"), m_saveLine);
    m_save = new QPushButton(QStringLiteral("Save phrases"), m_saveLine);
    m_save->setObjectName(QStringLiteral("save-phrases-button"));
    save->addWidget(m_revert);
    save->addWidget(m_save);
    column->addWidget(m_saveLine);
    connect(m_add, &QPushButton::clicked, &m_model, &TriggersEditorModel::addRow);
    connect(m_revert, &QPushButton::clicked, &m_model, &TriggersEditorModel::loadRows);
    connect(m_save, &QPushButton::clicked, &m_model, &TriggersEditorModel::save);
    connect(&m_model, &TriggersEditorModel::rowsReset, this, &MeetingTriggersEditor::rebuildRows);
    connect(&m_model, &TriggersEditorModel::changed, this, &MeetingTriggersEditor::refresh);
    m_model.loadRows();
    rebuildRows();
    refresh();
}

void MeetingTriggersEditor::rebuildRows()
{
    for (QWidget *row : m_rows)
        delete row;
    m_rows.clear();
    for (const TriggersEditorModel::Row &r : m_model.rows()) {
        auto *row = new QWidget(this);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *hear = new QLineEdit(r.hear, row);
        hear->setPlaceholderText(QStringLiteral("If it hears\u2026"));
        hear->setFixedWidth(190);
        auto *send = new QLineEdit(r.send, row);
        send->setPlaceholderText(QStringLiteral("\u2026it writes this in the chat"));
        auto *remove = new QToolButton(row);
        remove->setText(QStringLiteral("\u2212"));
        remove->setAutoRaise(true);
        remove->setAccessibleName(QStringLiteral("Remove phrase"));
        remove->setToolTip(QStringLiteral("Remove phrase"));
        h->addWidget(hear);
        h->addWidget(meetingwidgets::text(QStringLiteral("\u2192"), 12, QFont::Normal, true, row, false));
        h->addWidget(send, 1);
        h->addWidget(remove);
        const QUuid id = r.id;
        connect(hear, &QLineEdit::textEdited, &m_model, [this, id](const QString &t) { m_model.setHear(id, t); });
        connect(send, &QLineEdit::textEdited, &m_model, [this, id](const QString &t) { m_model.setSend(id, t); });
        connect(remove, &QToolButton::clicked, &m_model, [this, id] { m_model.removeRow(id); });
        m_rowsLayout->addWidget(row);
        m_rows << row;
    }
}

void MeetingTriggersEditor::refresh()
{
    m_add->setEnabled(m_model.canAdd());
    m_saveLine->setVisible(m_model.showsSave());
}

#include "moc_MeetingTriggersEditor.cpp"
