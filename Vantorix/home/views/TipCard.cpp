#include "home/views/TipCard.h"

#include "foundation/OutsideText.h"

#include "home/CoachCardModel.h"
#include "home/TipCardModel.h"
#include "home/core/AccentColors.h"
#include "home/views/CoachCard.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel *tipLabel(const QString &text, double points, QFont::Weight weight, QWidget *parent, bool secondary = false)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSizeF(points * 0.75);
    f.setWeight(weight);
    l->setFont(f);
    l->setWordWrap(true);
    if (secondary)
        l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

} // namespace

TipCard::TipCard(TipCardModel &model, CoachFactory makeCoach, QWidget *parent)
    : QWidget(parent), m_model(model), m_makeCoach(std::move(makeCoach))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 16);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    auto *label = tipLabel(QStringLiteral("WEEKLY TIP"), 11, QFont::DemiBold, this);
    QPalette amber = label->palette();
    amber.setColor(QPalette::WindowText, palette::adaptiveAmber());
    label->setPalette(amber);
    header->addWidget(label);
    header->addStretch();
    m_allTips = new QPushButton(QStringLiteral("All tips \u203A"), this);
    m_allTips->setAccessibleName(QStringLiteral("All tips"));
    m_allTips->setFlat(true);
    QPalette blue = m_allTips->palette();
    blue.setColor(QPalette::ButtonText, palette::adaptiveBlue());
    m_allTips->setPalette(blue);
    connect(m_allTips, &QPushButton::clicked, this, &TipCard::openSheet);
    header->addWidget(m_allTips);
    column->addLayout(header);
    column->addSpacing(12);
    m_title = tipLabel(QString(), 15, QFont::DemiBold, this);
    column->addWidget(m_title);
    column->addSpacing(6);
    m_body = tipLabel(QString(), 13, QFont::Normal, this, true);
    column->addWidget(m_body);
    column->addStretch();
    column->addSpacing(14);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_action = new QPushButton(this);
    connect(m_action, &QPushButton::clicked, this, [this] { m_model.performAction(); });
    buttons->addWidget(m_action);
    m_turnOn = new QPushButton(QStringLiteral("Turn on tips"), this);
    connect(m_turnOn, &QPushButton::clicked, this, &TipCard::openSheet);
    buttons->addWidget(m_turnOn);
    m_next = new QPushButton(QStringLiteral("Next"), this);
    connect(m_next, &QPushButton::clicked, this, [this] { m_model.next(); });
    buttons->addWidget(m_next);
    buttons->addStretch();
    column->addLayout(buttons);
    connect(&m_model, &TipCardModel::changed, this, &TipCard::refresh);
    refresh();
}

void TipCard::refresh()
{
    const auto tip = m_model.currentTip();
    if (tip) {
        // The service's tip: a block of it at most is laid out.
        m_title->setText(outsidetext::bounded(tip->title, outsidetext::kBlockCharacters));
        m_body->setText(outsidetext::bounded(m_model.body(), outsidetext::kBlockCharacters));
        m_action->setVisible(m_model.action() != TipCardModel::Action::None);
        m_action->setText(m_model.actionTitle());
        m_action->setEnabled(m_model.actionEnabled());
        m_next->setVisible(m_model.hasNext());
        m_turnOn->setVisible(false);
    } else {
        const TipCardModel::EmptyState empty = m_model.emptyState();
        m_title->setText(empty.title);
        m_body->setText(empty.subtitle);
        m_action->setVisible(false);
        m_next->setVisible(false);
        m_turnOn->setVisible(!empty.button.isEmpty());
    }
}

void TipCard::openSheet()
{
    if (m_sheet || !m_makeCoach) {
        if (m_sheet)
            m_sheet->raise();
        return;
    }
    m_sheet = new QDialog(this);
    m_sheet->setWindowTitle(QStringLiteral("Coach"));
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->resize(640, 560);
    auto *column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(m_sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    CoachCardModel *coach = m_makeCoach(m_sheet);
    scroll->setWidget(new CoachCard(*coach, scroll));
    column->addWidget(scroll, 1);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    bar->addStretch();
    auto *done = new QPushButton(QStringLiteral("Done"), m_sheet);
    done->setDefault(true);
    bar->addWidget(done);
    column->addLayout(bar);
    // "Done" closes and reloads the tip (what changed in the coach shows here).
    connect(done, &QPushButton::clicked, this, [this] {
        if (m_sheet)
            m_sheet->accept();
        m_model.load();
    });
    m_sheet->open();
}

void TipCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.025);
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.08);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(card, fill);
    p.setPen(QPen(border, 1));
    p.drawPath(card);
}

#include "moc_TipCard.cpp"
