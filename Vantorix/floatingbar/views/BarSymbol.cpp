#include "floatingbar/views/BarSymbol.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPaintDevice>
#include <QPixmap>
#include <QStringList>
#include <cmath>

namespace barsymbol {

QString themeIconName(const QString &symbol)
{
    // The symbols a shortcut is likely to carry, by their leading name.
    static const QHash<QString, QString> names{
        {QStringLiteral("globe"), QStringLiteral("web-browser")},
        {QStringLiteral("safari"), QStringLiteral("web-browser")},
        {QStringLiteral("link"), QStringLiteral("insert-link")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("system-search")},
        {QStringLiteral("envelope"), QStringLiteral("mail-unread")},
        {QStringLiteral("paperplane"), QStringLiteral("mail-send")},
        {QStringLiteral("calendar"), QStringLiteral("x-office-calendar")},
        {QStringLiteral("play"), QStringLiteral("media-playback-start")},
        {QStringLiteral("music"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic")},
        {QStringLiteral("house"), QStringLiteral("user-home")},
        {QStringLiteral("star"), QStringLiteral("starred")},
        {QStringLiteral("heart"), QStringLiteral("emblem-favorite")},
        {QStringLiteral("bookmark"), QStringLiteral("user-bookmarks")},
        {QStringLiteral("book"), QStringLiteral("user-bookmarks")},
        {QStringLiteral("folder"), QStringLiteral("folder")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("clipboard"), QStringLiteral("edit-paste")},
        {QStringLiteral("pencil"), QStringLiteral("document-edit")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic")},
        {QStringLiteral("camera"), QStringLiteral("camera-photo")},
        {QStringLiteral("video"), QStringLiteral("video-x-generic")},
        {QStringLiteral("app"), QStringLiteral("application-x-executable")},
        {QStringLiteral("terminal"), QStringLiteral("utilities-terminal")},
        {QStringLiteral("gear"), QStringLiteral("preferences-system")},
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system")},
        {QStringLiteral("mappin"), QStringLiteral("mark-location")},
        {QStringLiteral("map"), QStringLiteral("mark-location")},
        {QStringLiteral("location"), QStringLiteral("find-location")},
        {QStringLiteral("phone"), QStringLiteral("call-start")},
        {QStringLiteral("info"), QStringLiteral("dialog-information")},
        {QStringLiteral("questionmark"), QStringLiteral("help-about")},
        {QStringLiteral("sun.max"), QStringLiteral("weather-clear")},
        {QStringLiteral("alarm"), QStringLiteral("alarm")},
    };
    QString name = symbol.trimmed();
    while (!name.isEmpty()) {
        const auto found = names.constFind(name);
        if (found != names.constEnd())
            return *found;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot < 0)
            break;
        name.truncate(dot);
    }
    return {};
}

namespace {
struct Key {
    QString theme; // the icon theme and its fallback the icon came from
    QString symbol;
    QRgb color = 0;
    int size = 0;
    bool operator==(const Key &) const = default;
};
} // namespace

QImage tinted(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio)
{
    const QString name = themeIconName(symbol);
    if (name.isEmpty() || size <= 0)
        return {};
    const int pixels = int(std::lround(size * devicePixelRatio));
    // A few symbols at a time are on screen: keep the last ones drawn.
    static QList<std::pair<Key, QImage>> cache;
    const Key key{QIcon::themeName() + QLatin1Char('/') + QIcon::fallbackThemeName(), symbol, color.rgba(), pixels};
    for (const auto &entry : std::as_const(cache))
        if (entry.first == key)
            return entry.second;
    QIcon icon = QIcon::fromTheme(name + QStringLiteral("-symbolic"));
    if (icon.isNull())
        icon = QIcon::fromTheme(name);
    QImage image;
    if (!icon.isNull()) {
        const QPixmap pixmap = icon.pixmap(QSize(pixels, pixels));
        if (!pixmap.isNull()) {
            image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawPixmap(QRect(0, 0, pixels, pixels), pixmap);
            // The icon's shape in the one colour.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(image.rect(), color);
            p.end();
            image.setDevicePixelRatio(devicePixelRatio);
        }
    }
    cache.prepend({key, image});
    while (cache.size() > 8)
        cache.removeLast();
    return image;
}

void paint(QPainter &p, QPointF centre, const QString &symbol, const QColor &color, double size, double dotRadius,
           double scale)
{
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage image = tinted(symbol, color, int(std::lround(size)), ratio);
    if (image.isNull()) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(centre, dotRadius * scale, dotRadius * scale);
        return;
    }
    const double side = size * scale;
    const QPainter::RenderHints hints = p.renderHints();
    p.setRenderHint(QPainter::SmoothPixmapTransform, scale != 1);
    p.drawImage(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), image);
    p.setRenderHints(hints, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, hints.testFlag(QPainter::SmoothPixmapTransform));
}

} // namespace barsymbol
