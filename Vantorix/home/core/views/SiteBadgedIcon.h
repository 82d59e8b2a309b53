#pragma once
// An application's icon with the site's icon badged at its bottom-right
// corner (sitebadge::paint), over the shared site-icon cache: it asks the
// cache for the site's icon each time it is shown and whenever its site
// changes, and redraws when that icon arrives; the badge fades in over
// 0.15 s. The widget is the icon's square plus the badge's overhang.

#include "home/core/SiteFavicon.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>

class QVariantAnimation;

class SiteBadgedIcon : public QWidget {
    Q_OBJECT
public:
    // favicons: none draws no badge.
    SiteBadgedIcon(QImage icon, std::optional<QString> site, double size, SiteFavicon *favicons,
                   QWidget *parent = nullptr);

    void setSite(std::optional<QString> site);
    std::optional<QString> site() const { return m_site; }
    // Whether a badge is drawn (the cache holds the site's icon).
    bool showsBadge() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void requestSite();
    void iconArrived(const QString &host);

    QImage m_icon;
    std::optional<QString> m_site;
    double m_size;
    QPointer<SiteFavicon> m_favicons;
    QVariantAnimation *m_fade;
    bool m_hadBadge = false;
};
