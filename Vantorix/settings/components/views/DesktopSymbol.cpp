#include "settings/components/views/DesktopSymbol.h"

#include "platform/desktop/AppIcons.h"

#include <QHash>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <utility>

namespace desktopsymbol {
namespace {

const QHash<QString, QString> &symbolIcons()
{
    static const QHash<QString, QString> table{
        // The pages (their plain and selected symbols).
        {QStringLiteral("house"), QStringLiteral("house")},
        {QStringLiteral("house.fill"), QStringLiteral("house")},
        {QStringLiteral("waveform"), QStringLiteral("waveform")},
        {QStringLiteral("mic"), QStringLiteral("mic")},
        {QStringLiteral("mic.fill"), QStringLiteral("mic")},
        {QStringLiteral("stop.fill"), QStringLiteral("stop")},
        {QStringLiteral("arrow.triangle.branch"), QStringLiteral("branch")},
        {QStringLiteral("doc.richtext"), QStringLiteral("richtext")},
        {QStringLiteral("doc.richtext.fill"), QStringLiteral("richtext")},
        {QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("bubbles")},
        {QStringLiteral("bubble.left.and.bubble.right.fill"), QStringLiteral("bubbles")},
        {QStringLiteral("person.crop.circle.badge.checkmark"), QStringLiteral("employee")},
        {QStringLiteral("person.crop.circle.fill.badge.checkmark"), QStringLiteral("employee")},
        {QStringLiteral("checklist"), QStringLiteral("checklist")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("history")},
        {QStringLiteral("person.2.wave.2"), QStringLiteral("meetings")},
        {QStringLiteral("person.2.wave.2.fill"), QStringLiteral("meetings")},
        {QStringLiteral("chart.xyaxis.line"), QStringLiteral("analytics")},
        {QStringLiteral("book"), QStringLiteral("book")},
        {QStringLiteral("book.fill"), QStringLiteral("book")},
        {QStringLiteral("doc.text"), QStringLiteral("doctext")},
        {QStringLiteral("doc.text.fill"), QStringLiteral("doctext")},
        {QStringLiteral("bolt"), QStringLiteral("bolt")},
        {QStringLiteral("bolt.fill"), QStringLiteral("bolt")},
        {QStringLiteral("person.2"), QStringLiteral("people")},
        {QStringLiteral("person.2.fill"), QStringLiteral("people")},
        {QStringLiteral("gearshape"), QStringLiteral("gear-outline")},
        {QStringLiteral("gearshape.fill"), QStringLiteral("gear")},
        {QStringLiteral("sparkles"), QStringLiteral("sparkles")},
        // The sidebar's More group, agents list, account row and brand.
        {QStringLiteral("ellipsis"), QStringLiteral("ellipsis")},
        {QStringLiteral("chevron.down"), QStringLiteral("chevron-down")},
        {QStringLiteral("chevron.up"), QStringLiteral("chevron-up")},
        {QStringLiteral("plus"), QStringLiteral("plus")},
        {QStringLiteral("person.badge.plus"), QStringLiteral("person-add")},
        {QStringLiteral("brain.head.profile"), QStringLiteral("brain")},
        // The quick row.
        {QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        // The profile menu.
        {QStringLiteral("person.crop.circle"), QStringLiteral("profile")},
        {QStringLiteral("creditcard"), QStringLiteral("card")},
        {QStringLiteral("rectangle.portrait.and.arrow.right"), QStringLiteral("logout")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("check")},
        // The settings page's pane rows (the selected pane's symbol is the filled one).
        {QStringLiteral("keyboard.fill"), QStringLiteral("keyboard")},
        {QStringLiteral("globe"), QStringLiteral("globe")},
        {QStringLiteral("doc.on.clipboard.fill"), QStringLiteral("clipboard")},
        {QStringLiteral("speaker.wave.2.fill"), QStringLiteral("speaker")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("hand")},
        {QStringLiteral("person.crop.circle.fill"), QStringLiteral("profile")},
        {QStringLiteral("hammer.fill"), QStringLiteral("hammer")},
        // The playbooks' icons and their rows' chevron.
        {QStringLiteral("envelope"), QStringLiteral("envelope")},
        {QStringLiteral("bubble.left"), QStringLiteral("chat")},
        {QStringLiteral("paperplane"), QStringLiteral("paperplane")},
        {QStringLiteral("megaphone"), QStringLiteral("megaphone")},
        {QStringLiteral("pencil"), QStringLiteral("pencil")},
        {QStringLiteral("text.quote"), QStringLiteral("quote")},
        {QStringLiteral("briefcase"), QStringLiteral("briefcase")},
        {QStringLiteral("building.2"), QStringLiteral("building")},
        {QStringLiteral("person"), QStringLiteral("person")},
        {QStringLiteral("calendar"), QStringLiteral("calendar")},
        {QStringLiteral("phone"), QStringLiteral("phone")},
        {QStringLiteral("list.bullet"), QStringLiteral("listbullet")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("code")},
        {QStringLiteral("cart"), QStringLiteral("cart")},
        {QStringLiteral("chart.bar"), QStringLiteral("chartbar")},
        {QStringLiteral("graduationcap"), QStringLiteral("graduationcap")},
        {QStringLiteral("lightbulb"), QStringLiteral("lightbulb")},
        {QStringLiteral("heart"), QStringLiteral("heart")},
        {QStringLiteral("star"), QStringLiteral("star")},
        {QStringLiteral("camera"), QStringLiteral("camera")},
        {QStringLiteral("music.note"), QStringLiteral("musicnote")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("checkcircle")},
        {QStringLiteral("chevron.right"), QStringLiteral("chevron-right")},
        // The contacts page's empty states and sync line.
        {QStringLiteral("person.crop.circle.badge.plus"), QStringLiteral("person-add")},
        {QStringLiteral("person.crop.circle.badge.exclamationmark"), QStringLiteral("profile")},
        {QStringLiteral("person.crop.circle.badge.questionmark"), QStringLiteral("profile")},
        {QStringLiteral("phone.badge.clock"), QStringLiteral("phone")},
        {QStringLiteral("arrow.triangle.2.circlepath.circle.fill"), QStringLiteral("history")},
        // The chat page's header, emblem, chips and composer.
        {QStringLiteral("cpu"), QStringLiteral("cpu")},
        {QStringLiteral("plus.circle"), QStringLiteral("plus-circle")},
        {QStringLiteral("checkmark"), QStringLiteral("checkmark")},
        {QStringLiteral("lightbulb.fill"), QStringLiteral("lightbulb")},
        {QStringLiteral("brain.fill"), QStringLiteral("brain")},
        {QStringLiteral("code.square.fill"), QStringLiteral("code-square")},
        {QStringLiteral("arrow.up.right"), QStringLiteral("arrow-up-right")},
        {QStringLiteral("arrow.up"), QStringLiteral("arrow-up")},
        // The employee chat's pop-out, the chat hub's workspace picker and
        // the clipboard preview's file card.
        {QStringLiteral("arrow.up.forward.app.fill"), QStringLiteral("popout")},
        {QStringLiteral("rectangle.3.group"), QStringLiteral("groups")},
        {QStringLiteral("doc.fill"), QStringLiteral("doctext")},
    };
    return table;
}

struct TintKey {
    QString symbol;
    QRgb color = 0;
    int pixels = 0;
    bool operator==(const TintKey &) const = default;
};

} // namespace

QString iconName(const QString &symbol)
{
    const auto found = symbolIcons().constFind(symbol);
    return found == symbolIcons().constEnd() ? QString() : QStringLiteral("vantorix-symbol-") + *found;
}

QStringList symbols()
{
    QStringList all = symbolIcons().keys();
    all.sort();
    return all;
}

QImage image(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio)
{
    const QString name = iconName(symbol);
    if (name.isEmpty() || size <= 0)
        return {};
    const int pixels = std::max(1, int(std::lround(size * devicePixelRatio)));
    // A window shows a few dozen at a time, in two or three colours.
    static QList<std::pair<TintKey, QImage>> cache;
    const TintKey key{symbol, color.rgba(), pixels};
    for (const auto &entry : std::as_const(cache)) {
        if (entry.first == key)
            return entry.second;
    }
    QImage tinted(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRect(0, 0, pixels, pixels), appicons::icon(name).pixmap(QSize(pixels, pixels)));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
    }
    tinted.setDevicePixelRatio(devicePixelRatio);
    cache.prepend({key, tinted});
    while (cache.size() > 96)
        cache.removeLast();
    return tinted;
}

QIcon icon(const QString &symbol, const QColor &color, int size, qreal devicePixelRatio)
{
    const QImage drawn = image(symbol, color, size, devicePixelRatio);
    return drawn.isNull() ? QIcon() : QIcon(QPixmap::fromImage(drawn));
}

void paint(QPainter &p, const QRectF &box, const QString &symbol, const QColor &color, double size)
{
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage drawn = image(symbol, color, int(std::lround(size)), ratio);
    if (drawn.isNull())
        return;
    const QPointF centre = box.center();
    p.drawImage(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size), drawn);
}

} // namespace desktopsymbol
