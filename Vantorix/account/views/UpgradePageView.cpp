#include "account/views/UpgradePageView.h"

#include "foundation/OutsideText.h"

#include "foundation/DetachedTask.h"

#include "account/PlanStore.h"
#include "account/UpgradePage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "account/views/ClearLayout.h"

using namespace upgradepage;

namespace {

class Meter : public QWidget {
public:
    explicit Meter(double fraction, QWidget *parent) : QWidget(parent), m_fraction(fraction)
    {
        setFixedHeight(8);
        setAccessibleName(QStringLiteral("Used"));
        setAccessibleDescription(meterAccessibilityValue(fraction));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor track = palette().color(QPalette::WindowText);
        track.setAlphaF(0.08f);
        p.setBrush(track);
        p.drawRoundedRect(rect(), 4, 4);
        p.setBrush(meterIsFull(m_fraction) ? QColor(255, 149, 0) : palette().color(QPalette::Highlight));
        p.drawRoundedRect(QRectF(0, 0, meterFillWidth(m_fraction, width()), height()), 4, 4);
    }

private:
    double m_fraction;
};

QLabel *text(const QString &t, const QString &style, QWidget *parent)
{
    auto *l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}

const QString kSecondary = QStringLiteral("color: palette(mid);");

} // namespace

UpgradePageView::UpgradePageView(UpgradePageModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(32, 24, 32, 32);
    m_column = new QWidget(page);
    m_column->setMaximumWidth(560);
    centre->addStretch();
    centre->addWidget(m_column, 1);
    centre->addStretch();
    scroll->setWidget(page);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_model, &UpgradePageModel::changed, this, &UpgradePageView::rebuild);
    rebuild();
    setFocusPolicy(Qt::StrongFocus);
}

void UpgradePageView::showEvent(QShowEvent *)
{
    m_model.onAppear();
    // Escape and Return are the page's, whatever had the focus before it came.
    setFocus(Qt::OtherFocusReason);
}

void UpgradePageView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_model.back();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_model.plan().hasLoaded()
        && !m_model.plan().isPro()) {
        m_model.openCheckout();
        return;
    }
    QWidget::keyPressEvent(event);
}

QStringList UpgradePageView::texts() const
{
    QStringList out;
    for (QWidget *w : m_column->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(m_column))
            continue; // gone with the last rebuild
        if (auto *l = qobject_cast<QLabel *>(w))
            out << l->text();
        else if (auto *b = qobject_cast<QPushButton *>(w))
            out << b->text();
    }
    return out;
}

void UpgradePageView::rebuild()
{
    // A control of the page that had the focus goes with the rebuild; the
    // page keeps it, so Escape and Return stay the page's.
    QWidget *focused = QApplication::focusWidget();
    const bool hadFocus = focused && (focused == this || isAncestorOf(focused));
    clearLayout(m_layout);
    PlanStore &plan = m_model.plan();
    auto *back = new QPushButton(QStringLiteral("‹ Back"), m_column);
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, [this] { m_model.back(); });
    m_layout->addWidget(back, 0, Qt::AlignLeft);

    auto addCard = [&](const PlanCard &card) {
        auto *box = new QWidget(m_column);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 8, 0, 0);
        v->addWidget(text(card.caption, QStringLiteral("font-size: 11px;") + kSecondary, box));
        v->addWidget(text(card.title, QStringLiteral("font-size: 26px; font-weight: bold;"), box));
        if (card.fraction)
            v->addWidget(new Meter(*card.fraction, box));
        v->addWidget(text(card.detail, kSecondary, box));
        if (card.redacted)
            box->setEnabled(false);
        m_layout->addWidget(box);
    };

    if (!plan.hasLoaded()) {
        addCard(checkingCard());
    } else if (plan.isPro()) {
        addCard(proCard());
        m_layout->addSpacing(20);
        auto *billing = new QPushButton(QStringLiteral("Manage your plan on ") + m_model.siteName(), m_column);
        connect(billing, &QPushButton::clicked, this, [this] { m_model.openBilling(); });
        m_layout->addWidget(billing, 0, Qt::AlignLeft);
    } else {
        addCard(freeCard(plan.usage(), plan.loadFailed()));
        m_layout->addSpacing(26);
        const Tier tier = m_model.tier();
        auto *header = new QHBoxLayout;
        header->addWidget(text(QStringLiteral("Vantorix ") + title(tier),
                               QStringLiteral("font-size: 18px; font-weight: bold;"), m_column));
        header->addStretch();
        auto *tiers = new QButtonGroup(m_column);
        for (Tier t : {Tier::Pro, Tier::Business}) {
            auto *b = new QPushButton(title(t), m_column);
            b->setCheckable(true);
            b->setChecked(t == tier);
            tiers->addButton(b);
            connect(b, &QPushButton::clicked, this, [this, t] { m_model.setTier(t); });
            header->addWidget(b);
        }
        m_layout->addLayout(header);
        for (const QString &line : featureLines(tier))
            m_layout->addWidget(text(QStringLiteral("✓  ") + line, QString(), m_column));
        const auto price = selectedPrice(plan.prices(), tier);
        if (price) {
            for (const PriceRow &row : priceRows(*price)) {
                auto *r = new QHBoxLayout;
                r->addWidget(text(row.heading, QStringLiteral("font-weight: 600;"), m_column));
                if (!row.badge.isEmpty())
                    r->addWidget(
                        text(row.badge, QStringLiteral("font-size: 11px; color: palette(highlight);"), m_column));
                r->addStretch();
                r->addWidget(text(row.price, QStringLiteral("font-size: 20px; font-weight: bold;"), m_column));
                r->addWidget(text(row.suffix, kSecondary, m_column));
                m_layout->addLayout(r);
            }
        }
        m_layout->addSpacing(18);
        auto *checkout = new QPushButton(QStringLiteral("Continue on ") + m_model.siteName(), m_column);
        checkout->setMinimumHeight(40);
        checkout->setToolTip(outsidetext::toolTip(checkoutTooltip(price.has_value(), m_model.siteName())));
        checkout->setStyleSheet(
            QStringLiteral("QPushButton { color: white; background: rgb(10,132,255); border-radius: 8px; }"));
        connect(checkout, &QPushButton::clicked, this, [this] { m_model.openCheckout(); });
        m_layout->addWidget(checkout);
        auto *footer = new QHBoxLayout;
        footer->addStretch();
        QLabel *note = text(footerNote(price.has_value()), kSecondary, m_column);
        note->setWordWrap(false);
        footer->addWidget(note);
        auto *restore = new QPushButton(
            m_model.isRestoring() ? QStringLiteral("Checking…") : QStringLiteral("Restore purchase"), m_column);
        restore->setFlat(true);
        restore->setEnabled(!m_model.isRestoring());
        restore->setToolTip(QStringLiteral("Checks this account's plan again, for a plan you already paid for"));
        connect(restore, &QPushButton::clicked, this,
                [this] { startDetached(m_model.restorePurchase(), QStringLiteral("[UpgradePageView] restore")); });
        footer->addWidget(restore);
        footer->addStretch();
        m_layout->addLayout(footer);
        if (m_model.restoreMessage())
            m_layout->addWidget(text(*m_model.restoreMessage(), kSecondary, m_column), 0, Qt::AlignHCenter);
    }
    m_layout->addStretch();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

#include "moc_UpgradePageView.cpp"
