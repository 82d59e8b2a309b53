#pragma once
// The texts, numbers and addresses of the upgrade page, as pure functions of
// the plan store's state, and the page's own model (tier, restore).
//
// Checkout and billing are pages of the service's web site, opened in the
// browser. A checkout address the service chose is opened only when it is
// https (http only to the local machine); any other goes to the web site's
// own checkout page.

#include "api/PlanRecords.h"

#include <QCoroTask>

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class PlanStore;
class UrlOpener;

namespace upgradepage {

enum class Tier { Pro, Business };
QString rawValue(Tier tier);
QString title(Tier tier);
QStringList featureLines(Tier tier);

inline const QString kDefaultDetail = QStringLiteral("Pro has no limit, on Linux, the Mac, Windows and your phone.");

struct PlanCard {
    QString caption;
    QString title;
    std::optional<double> fraction; // the meter, when shown
    QString detail;
    bool redacted = false;
};

// The card before the first refresh, the Pro card and the free card.
PlanCard checkingCard();
PlanCard proCard();
PlanCard freeCard(const std::optional<VantorixUsageStatus> &usage, bool loadFailed, const QLocale &locale = QLocale());
// "25 percent" for a quarter; kept within 0 … 100.
QString meterAccessibilityValue(double fraction);
// The meter's fill width for a track width (at least 8 points).
double meterFillWidth(double fraction, double trackWidth);
bool meterIsFull(double fraction);

// The price entry of the tier when it has a monthly or a yearly price.
std::optional<VantorixPlanPrice> selectedPrice(const QMap<QString, VantorixPlanPrice> &prices, Tier tier);
struct PriceRow {
    QString heading; // "Monthly" / "Yearly"
    QString price; // as the service wrote it
    QString suffix; // "a month", "per seat a year" …
    QString badge; // "Save 20%" or empty
};
QList<PriceRow> priceRows(const VantorixPlanPrice &price);

QString checkoutTooltip(bool hasPrice, const QString &siteName);
QString footerNote(bool hasPrice);

// The web site's pages.
QString checkoutBase(const QString &webSite);
QString billingAddress(const QString &webSite);
// The address the checkout opens.
QUrl checkoutURL(const std::optional<VantorixSubscription> &subscription, const QString &webSite, Tier tier);
// https anywhere, http only to the local machine.
bool isSafeWebAddress(const QUrl &url);

} // namespace upgradepage

class UpgradePageModel : public QObject {
    Q_OBJECT
public:
    UpgradePageModel(PlanStore &plan, UrlOpener &opener, QString webSite, std::function<void()> onBack,
                     QObject *parent = nullptr);

    upgradepage::Tier tier() const { return m_tier; }
    void setTier(upgradepage::Tier tier);
    bool isRestoring() const { return m_isRestoring; }
    std::optional<QString> restoreMessage() const { return m_restoreMessage; }
    QString siteName() const;
    PlanStore &plan() { return m_plan; }

    // The page came on screen: a forced refresh and the prices.
    void onAppear();
    void back();
    void openCheckout();
    void openBilling();
    QCoro::Task<void> restorePurchase();

Q_SIGNALS:
    void changed();

private:
    void openWebPage(const QUrl &url);

    PlanStore &m_plan;
    UrlOpener &m_opener;
    QString m_webSite;
    std::function<void()> m_onBack;
    upgradepage::Tier m_tier = upgradepage::Tier::Pro;
    bool m_isRestoring = false;
    std::optional<QString> m_restoreMessage;
};
