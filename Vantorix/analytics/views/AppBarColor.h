#pragma once
// The colour of an application's bar in the analytics page's list: the
// dominant saturated hue of its icon, else the colour of its name's
// placeholder; one colour per name, whatever its case or surrounding spaces.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace appbarcolor {

// The name trimmed of spaces and tabs (not line breaks), lower-cased.
QString key(const QString &name);
// The icon drawn at 24 × 24: of its opaque pixels (alpha above one half)
// those bright and saturated enough vote by hue in twelve buckets, weighted
// by their chroma; the heaviest bucket's mean colour when it holds more than
// 4 % of the opaque pixels' weight, else none.
std::optional<QColor> dominantColor(const QImage &icon);

// The colours found so far, one per key.
class Cache {
public:
    // icon: the application's icon for a trimmed name (a null image: none).
    explicit Cache(std::function<QImage(const QString &trimmedName)> icon) : m_icon(std::move(icon)) {}
    QColor colorFor(const QString &name);

private:
    std::function<QImage(const QString &)> m_icon;
    QHash<QString, QColor> m_colors;
};

} // namespace appbarcolor
