#include "insertion/views/AutoEnterOnCard.h"

#include "insertion/AutoEnterWordLimitSteps.h"
#include "insertion/WordLimitEditorModel.h"
#include "insertion/views/QuietButton.h"
#include "insertion/views/WordLimitEditor.h"

#include "insertion/AppSettings.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
QFont cardFont(QFont f)
{
    f.setPointSizeF(12);
    f.setWeight(QFont::Medium);
    return f;
}
} // namespace

AutoEnterOnCard::AutoEnterOnCard(AppSettings &settings, const QString &destination,
                                 const std::optional<QString> &limitKey, std::function<void()> undo, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_destination(destination), m_limitKey(limitKey), m_undo(std::move(undo))
{
    if (m_limitKey)
        m_model = new WordLimitEditorModel(settings, *m_limitKey, this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    rebuild();
}

void AutoEnterOnCard::startLimit()
{
    if (!m_limitKey)
        return;
    autoenter::ensureWordLimit(m_settings, *m_limitKey);
    m_editing = true;
    rebuild();
}

void AutoEnterOnCard::runUndo()
{
    if (m_undo)
        m_undo();
}

void AutoEnterOnCard::rebuild()
{
    auto *layout = static_cast<QHBoxLayout *>(this->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    if (m_editing && m_model) {
        auto *lead = new QWidget(this);
        auto *row = new QHBoxLayout(lead);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(5);
        auto *title = new QLabel(QStringLiteral("Auto Enter"), lead);
        title->setTextFormat(Qt::PlainText);
        title->setFont(cardFont(font()));
        row->addWidget(title);
        row->addWidget(new WordLimitEditor(*m_model, 12, lead));
        layout->addWidget(lead);
    } else {
        // The whole title, on as many lines as the card's width needs.
        auto *title = new QLabel(QStringLiteral("Auto Enter on for ") + m_destination, this);
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setMinimumWidth(40);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        title->setFont(cardFont(font()));
        layout->addWidget(title, 1);
    }
    layout->addStretch(m_editing ? 1 : 0);
    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (!m_editing && m_limitKey) {
        auto *limit = new QuietButton(QStringLiteral("Limit"), true, buttons);
        limit->setToolTip(QStringLiteral("Send only takes up to a number of words"));
        connect(limit, &QPushButton::clicked, this, &AutoEnterOnCard::startLimit);
        row->addWidget(limit);
    }
    auto *undo = new QuietButton(QStringLiteral("Undo"), false, buttons);
    connect(undo, &QPushButton::clicked, this, &AutoEnterOnCard::runUndo);
    row->addWidget(undo);
    layout->addWidget(buttons);
}

#include "moc_AutoEnterOnCard.cpp"
