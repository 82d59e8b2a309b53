#include "insertion/views/AutoEnterOnCard.h"

#include "insertion/AutoEnterWordLimitSteps.h"
#include "insertion/WordLimitEditorModel.h"
#include "insertion/views/QuietButton.h"
#include "insertion/views/WordLimitEditor.h"

#include "insertion/AppSettings.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// An elided one-line label that keeps its whole text as tooltip.
class MiddleElidedLabel : public QLabel {
public:
    MiddleElidedLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setToolTip(text);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        setText(QFontMetrics(font()).elidedText(m_full, Qt::ElideMiddle, width()));
        QLabel::resizeEvent(e);
    }

private:
    QString m_full;
};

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
        auto *title = new MiddleElidedLabel(QStringLiteral("Auto Enter on for ") + m_destination, this);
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
