#include "account/UpgradePage.h"

#include "foundation/DetachedTask.h"

#include "account/PlanStore.h"
#include "api/APIService.h"

#include "platform/UrlOpener.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace upgradepage {

QString rawValue(Tier tier)
{
    return tier == Tier::Pro ? QStringLiteral("pro") : QStringLiteral("business");
}
QString title(Tier tier)
{
    return tier == Tier::Pro ? QStringLiteral("Pro") : QStringLiteral("Business");
}

QStringList featureLines(Tier tier)
{
    if (tier == Tier::Pro)
        return {QStringLiteral("No limit on what you dictate"), QStringLiteral("Chat and translation included"),
                QStringLiteral("On every device you connect: this Linux desktop, your other computers and your phone")};
    return {QStringLiteral("Everything in Pro, for a whole team"), QStringLiteral("One plan, billed per seat"),
            QStringLiteral("On every device each person connects")};
}

PlanCard checkingCard()
{
    return {QStringLiteral("YOUR PLAN"), QStringLiteral("Checking your plan"), std::nullopt,
            QStringLiteral("One moment."), true};
}

PlanCard proCard()
{
    return {QStringLiteral("PRO PLAN"), QStringLiteral("No limit"), std::nullopt,
            QStringLiteral("Dictate as much as you like, on this Linux desktop, your other computers and your phone."),
            false};
}

PlanCard freeCard(const std::optional<VantorixUsageStatus> &usage, bool loadFailed, const QLocale &locale)
{
    PlanCard card{QStringLiteral("FREE PLAN"), QStringLiteral("Free plan"), std::nullopt, kDefaultDetail, false};
    if (!usage)
        return card;
    const qint64 limit = usage->usage_limit.value_or(0);
    const bool words = usage->usage_unit && *usage->usage_unit == QLatin1String("words");
    const qint64 remaining = (words ? usage->words_remaining : usage->transcriptions_remaining).value_or(0);
    const auto usedField = words ? usage->words_used : usage->transcriptions_used;
    const qint64 used = usedField ? *usedField : std::max<qint64>(0, limit - remaining);
    const double fraction = limit > 0 ? std::min(1.0, double(used) / double(limit)) : 0.0;
    if (loadFailed) {
        if (limit > 0)
            card.fraction = fraction;
        return card;
    }
    if (limit <= 0)
        return card;
    const QString noun = words ? QStringLiteral("word") : QStringLiteral("dictation");
    card.fraction = fraction;
    card.detail = locale.toString(used) + QStringLiteral(" of ") + locale.toString(limit) + QStringLiteral(" used. ")
        + kDefaultDetail;
    if (remaining <= 0) {
        card.title = words ? QStringLiteral("No words left") : QStringLiteral("No dictations left today");
        return card;
    }
    card.title = locale.toString(remaining) + QLatin1Char(' ') + noun
        + (remaining == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" left")
        + (words ? QString() : QStringLiteral(" today"));
    return card;
}

QString meterAccessibilityValue(double fraction)
{
    const int percent = std::clamp(int(fraction * 100.0), 0, 100);
    return QString::number(percent) + QStringLiteral(" percent");
}

double meterFillWidth(double fraction, double trackWidth)
{
    return std::max(8.0, std::clamp(fraction, 0.0, 1.0) * trackWidth);
}

bool meterIsFull(double fraction)
{
    return fraction >= 1.0;
}

std::optional<VantorixPlanPrice> selectedPrice(const QMap<QString, VantorixPlanPrice> &prices, Tier tier)
{
    const auto it = prices.constFind(rawValue(tier));
    if (it == prices.constEnd() || (!it->monthly_price && !it->yearly_price))
        return std::nullopt;
    return *it;
}

QList<PriceRow> priceRows(const VantorixPlanPrice &price)
{
    const bool perSeat = price.per_seat.value_or(false);
    QList<PriceRow> rows;
    if (price.monthly_price)
        rows.append({QStringLiteral("Monthly"), *price.monthly_price,
                     perSeat ? QStringLiteral("per seat a month") : QStringLiteral("a month"), QString()});
    if (price.yearly_price) {
        QString badge;
        if (price.yearly_save_percent && *price.yearly_save_percent >= 1)
            badge = QStringLiteral("Save ") + QString::number(*price.yearly_save_percent) + QStringLiteral("%");
        rows.append({QStringLiteral("Yearly"), *price.yearly_price,
                     perSeat ? QStringLiteral("per seat a year") : QStringLiteral("a year"), badge});
    }
    return rows;
}

QString checkoutTooltip(bool hasPrice, const QString &siteName)
{
    return hasPrice ? QStringLiteral("You choose monthly or yearly and pay on ") + siteName
                    : QStringLiteral("Monthly and yearly prices, and the checkout, are on ") + siteName;
}

QString footerNote(bool hasPrice)
{
    return hasPrice ? QStringLiteral("Prices are before tax. Cancel any time.")
                    : QStringLiteral("Monthly or yearly. Cancel any time.");
}

QString checkoutBase(const QString &webSite)
{
    return webSite + QStringLiteral("/vantorix/dashboard/upgrade");
}
QString billingAddress(const QString &webSite)
{
    return webSite + QStringLiteral("/vantorix/billing");
}

bool isSafeWebAddress(const QUrl &url)
{
    return APIService::isAllowedOrigin(url);
}

QUrl checkoutURL(const std::optional<VantorixSubscription> &subscription, const QString &webSite, Tier tier)
{
    QString address = checkoutBase(webSite);
    if (subscription && subscription->upgrade_url) {
        const QUrl chosen(*subscription->upgrade_url, QUrl::StrictMode);
        if (isSafeWebAddress(chosen))
            address = *subscription->upgrade_url;
    }
    address += address.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?");
    address += QStringLiteral("plan=") + rawValue(tier);
    return QUrl(address, QUrl::StrictMode);
}

} // namespace upgradepage

UpgradePageModel::UpgradePageModel(PlanStore &plan, UrlOpener &opener, QString webSite, std::function<void()> onBack,
                                   QObject *parent)
    : QObject(parent), m_plan(plan), m_opener(opener), m_webSite(std::move(webSite)), m_onBack(std::move(onBack))
{
    connect(&m_plan, &PlanStore::changed, this, &UpgradePageModel::changed);
}

void UpgradePageModel::setTier(upgradepage::Tier tier)
{
    if (tier == m_tier)
        return;
    m_tier = tier;
    Q_EMIT changed();
}

QString UpgradePageModel::siteName() const
{
    return QUrl(m_webSite).host();
}

void UpgradePageModel::onAppear()
{
    startDetached(m_plan.refresh(true), QStringLiteral("[UpgradePageModel] refresh"));
    startDetached(m_plan.loadPrices(), QStringLiteral("[UpgradePageModel] prices"));
}

void UpgradePageModel::back()
{
    if (m_onBack)
        m_onBack();
}

void UpgradePageModel::openWebPage(const QUrl &url)
{
    if (!url.isValid() || !upgradepage::isSafeWebAddress(url))
        return;
    m_opener.open(url);
}

void UpgradePageModel::openCheckout()
{
    openWebPage(upgradepage::checkoutURL(m_plan.subscription(), m_webSite, m_tier));
}

void UpgradePageModel::openBilling()
{
    openWebPage(QUrl(upgradepage::billingAddress(m_webSite), QUrl::StrictMode));
}

QCoro::Task<void> UpgradePageModel::restorePurchase()
{
    if (m_isRestoring)
        co_return;
    m_isRestoring = true;
    m_restoreMessage.reset();
    Q_EMIT changed();
    QPointer<UpgradePageModel> self(this);
    co_await m_plan.refresh(true);
    if (!self)
        co_return;
    self->m_isRestoring = false;
    if (self->m_plan.loadFailed())
        self->m_restoreMessage = QStringLiteral("Couldn’t reach the server. Check your connection and try again.");
    else if (!self->m_plan.isPro())
        self->m_restoreMessage = QStringLiteral(
            "This account is on the Free plan. A plan paid with another account shows after you sign in with it.");
    Q_EMIT self->changed();
}

#include "moc_UpgradePage.cpp"
