#pragma once
// The account's pages on the web site, and opening a link in the browser.

#include <QString>
#include <QUrl>

class UrlOpener;

namespace accountweblinks {

inline const QString kDashboardPath = QStringLiteral("/vantorix/dashboard");
inline const QString kBillingPath = QStringLiteral("/vantorix/billing");
inline const QString kDataDeletionPath = QStringLiteral("/data-deletion");

// The page at path on the web site ("https://host[:port]"); nothing else is appended.
QUrl page(const QString &webSite, const QString &path);
// The site's host (and port, when it has one) without the scheme, as a sentence writes it.
QString siteHost(const QString &webSite);

} // namespace accountweblinks

// Opens an http(s) address in the default browser; any other text does nothing.
bool openExternalLink(UrlOpener &opener, const QString &address);
