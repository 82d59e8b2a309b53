#include "home/views/CoachCard.h"

#include "foundation/OutsideText.h"

#include "home/CoachCardModel.h"
#include "home/core/AccentColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The coach's texts come from the service: a block of them at most is laid out.
QLabel *coachLabel(const QString &text, double points, QFont::Weight weight, QWidget *parent, bool secondary = false)
{
    auto *l = new QLabel(outsidetext::bounded(text, outsidetext::kBlockCharacters), parent);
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

// A bar of where the words went: its share of the strip, at least 4 wide.
class CoachAppBar : public QWidget {
public:
    CoachAppBar(double fraction, QWidget *parent) : QWidget(parent), m_fraction(fraction) { setFixedHeight(8); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = palette::accentBlue();
        c.setAlphaF(0.7);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        const double w = std::max(4.0, width() * m_fraction);
        p.drawRoundedRect(QRectF(0, 0, w, height()), 4, 4);
    }

private:
    double m_fraction;
};

} // namespace

CoachCard::CoachCard(CoachCardModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(16);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addWidget(coachLabel(QStringLiteral("Coach"), 18, QFont::DemiBold, this));
    m_subtitle = coachLabel(QString(), 12, QFont::Normal, this, true);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    m_controls = new QWidget(this);
    auto *controls = new QHBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    auto *renew = new QToolButton(m_controls);
    renew->setObjectName(QStringLiteral("rebuild"));
    renew->setText(QStringLiteral("\u21BB"));
    renew->setAccessibleName(QStringLiteral("Get new tips"));
    renew->setToolTip(QStringLiteral("Get new tips from your latest dictations"));
    connect(renew, &QToolButton::clicked, this, [this] { m_model.rebuild(); });
    controls->addWidget(renew);
    auto *more = new QToolButton(m_controls);
    more->setText(QStringLiteral("\u2026"));
    more->setAccessibleName(QStringLiteral("More"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(more);
    connect(menu->addAction(QStringLiteral("Turn Off Coach")), &QAction::triggered, this,
            [this] { m_model.setEnabled(false); });
    more->setMenu(menu);
    controls->addWidget(more);
    header->addWidget(m_controls, 0, Qt::AlignTop);
    m_column->addLayout(header);
    m_column->addStretch();
    connect(&m_model, &CoachCardModel::changed, this, &CoachCard::rebuild);
    rebuild();
}

void CoachCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.load();
}

void CoachCard::hideEvent(QHideEvent *event)
{
    m_model.stopPolling();
    QWidget::hideEvent(event);
}

void CoachCard::rebuild()
{
    m_subtitle->setText(m_model.subtitle());
    m_controls->setVisible(m_model.showsHeaderControls());
    if (auto *rebuildButton = m_controls->findChild<QToolButton *>(QStringLiteral("rebuild")))
        rebuildButton->setEnabled(!m_model.isRebuilding() && !(m_model.coach() && m_model.coach()->building));
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget(this);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(14);
    const CoachCardModel::Content state = m_model.content();
    switch (state) {
    case CoachCardModel::Content::Nothing:
        break;
    case CoachCardModel::Content::Loading:
    case CoachCardModel::Content::Reading:
    case CoachCardModel::Content::NotEnough:
    case CoachCardModel::Content::NotRead:
        content->addWidget(coachLabel(m_model.statusMessage(), 12, QFont::Normal, m_content, true));
        break;
    case CoachCardModel::Content::Error: {
        auto *row = new QHBoxLayout;
        row->addWidget(coachLabel(m_model.statusMessage(), 12, QFont::Normal, m_content, true), 1);
        auto *retry = new QPushButton(QStringLiteral("Retry"), m_content);
        connect(retry, &QPushButton::clicked, this, [this] { m_model.load(); });
        row->addWidget(retry);
        content->addLayout(row);
        break;
    }
    case CoachCardModel::Content::Off: {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(coachLabel(m_model.statusMessage(), 12, QFont::Normal, m_content, true), 1);
        auto *on = new QPushButton(QStringLiteral("Turn On"), m_content);
        connect(on, &QPushButton::clicked, this, [this] { m_model.setEnabled(true); });
        row->addWidget(on);
        content->addLayout(row);
        break;
    }
    case CoachCardModel::Content::Tips:
        for (const CoachTip &tip : m_model.coach()->tips) {
            auto *tipBox = new QWidget(m_content);
            auto *body = new QVBoxLayout(tipBox);
            body->setContentsMargins(0, 0, 0, 0);
            body->setSpacing(6);
            QString title = tip.title;
            if (tip.app)
                title += QStringLiteral("  \u00B7 ") + *tip.app;
            body->addWidget(coachLabel(title, 13, QFont::DemiBold, tipBox));
            body->addWidget(coachLabel(tip.detail, 12, QFont::Normal, tipBox, true));
            if (tip.kind == QLatin1String("prompt") && tip.after) {
                if (tip.before)
                    body->addWidget(
                        coachLabel(QStringLiteral("You said: \u201C") + *tip.before + QStringLiteral("\u201D"), 11,
                                   QFont::Normal, tipBox, true));
                auto *after = coachLabel(*tip.after, 12, QFont::Normal, tipBox);
                after->setTextInteractionFlags(Qt::TextSelectableByMouse);
                body->addWidget(after);
                const bool copied = m_model.copiedPrompt() == *tip.after;
                auto *copy = new QPushButton(copied ? QStringLiteral("Copied") : QStringLiteral("Copy prompt"), tipBox);
                const QString prompt = *tip.after;
                connect(copy, &QPushButton::clicked, this, [this, prompt] { m_model.copyPrompt(prompt); });
                body->addWidget(copy, 0, Qt::AlignLeft);
            }
            if (tip.kind == QLatin1String("shortcut") && tip.trigger && tip.expansion) {
                auto *row = new QHBoxLayout;
                row->addWidget(coachLabel(QStringLiteral("Say \u201C") + *tip.trigger
                                              + QStringLiteral("\u201D and Vantorix writes \u201C") + *tip.expansion
                                              + QStringLiteral("\u201D"),
                                          12, QFont::Normal, tipBox),
                               1);
                if (m_model.canAddShortcuts()) {
                    const bool added = m_model.isAdded(*tip.trigger);
                    auto *add = new QPushButton(added ? QStringLiteral("Added") : QStringLiteral("Add to Dictionary"),
                                                tipBox);
                    add->setEnabled(!added);
                    const QString trigger = *tip.trigger, expansion = *tip.expansion;
                    connect(add, &QPushButton::clicked, this,
                            [this, trigger, expansion] { m_model.addShortcut(trigger, expansion); });
                    row->addWidget(add);
                }
                body->addLayout(row);
            }
            content->addWidget(tipBox);
        }
        break;
    }
    const QList<CoachAppStat> apps = m_model.appRows();
    if (!apps.isEmpty()
        && (state == CoachCardModel::Content::Tips || state == CoachCardModel::Content::Reading
            || state == CoachCardModel::Content::NotEnough || state == CoachCardModel::Content::NotRead)) {
        content->addWidget(coachLabel(QStringLiteral("Where your words went"), 12, QFont::DemiBold, m_content, true));
        const double scale = double(m_model.appScale());
        for (const CoachAppStat &app : apps) {
            auto *row = new QHBoxLayout;
            row->setSpacing(10);
            auto *name = coachLabel(app.app, 12, QFont::Normal, m_content);
            name->setWordWrap(false);
            name->setFixedWidth(130);
            row->addWidget(name);
            row->addWidget(new CoachAppBar(double(app.words) / scale, m_content), 1);
            auto *count = coachLabel(QLocale().toString(app.words) + QStringLiteral(" words"), 11, QFont::Normal,
                                     m_content, true);
            count->setFixedWidth(80);
            count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row->addWidget(count);
            content->addLayout(row);
        }
    }
    if (m_model.coach() && m_model.loadError()) {
        auto *error = coachLabel(*m_model.loadError(), 11, QFont::Normal, m_content);
        QPalette p = error->palette();
        p.setColor(QPalette::WindowText, QColor(255, 149, 0));
        error->setPalette(p);
        content->addWidget(error);
    }
    m_column->insertWidget(1, m_content);
}

#include "moc_CoachCard.cpp"
