#include "clipboard/views/MediaBarModel.h"

#include <QFileInfo>
#include <QHash>

#include <cmath>

namespace {

QList<ClipboardItem> mediaBarItems(const QList<ClipboardItem> &history)
{
    QList<ClipboardItem> out;
    for (const ClipboardItem &item : history) {
        if (!item.isMedia())
            continue;
        out << item;
        if (out.size() == MediaBarModel::kMaxTiles)
            break;
    }
    return out;
}

QList<QUuid> mediaBarIds(const QList<ClipboardItem> &items)
{
    QList<QUuid> ids;
    for (const ClipboardItem &item : items)
        ids << item.id;
    return ids;
}

} // namespace

MediaBarModel::MediaBarModel(Sources sources, QObject *parent) : QObject(parent), m_s(std::move(sources))
{
    m_items = mediaBarItems(m_s.items ? m_s.items() : QList<ClipboardItem>());
}

void MediaBarModel::reload()
{
    const QList<ClipboardItem> items = mediaBarItems(m_s.items ? m_s.items() : QList<ClipboardItem>());
    const bool moved = mediaBarIds(items) != mediaBarIds(m_items);
    m_items = items;
    if (moved)
        m_highlighted.reset();
    Q_EMIT changed();
}

double MediaBarModel::tileSize(int index) const
{
    if (!m_highlighted)
        return kBaseSize;
    if (*m_highlighted == index)
        return kMagnifiedSize;
    if (std::abs(*m_highlighted - index) == 1)
        return (kBaseSize + kMagnifiedSize) / 2;
    return kBaseSize;
}

void MediaBarModel::setHighlighted(std::optional<int> index)
{
    if (m_highlighted == index)
        return;
    m_highlighted = index;
    Q_EMIT changed();
}

void MediaBarModel::pointerEntered(int index)
{
    setHighlighted(index);
}

void MediaBarModel::pointerLeft(int index)
{
    if (m_highlighted == index)
        setHighlighted(std::nullopt);
}

void MediaBarModel::left()
{
    const int count = int(m_items.size());
    if (count == 0)
        return;
    setHighlighted(m_highlighted ? (*m_highlighted + count - 1) % count : count - 1);
}

void MediaBarModel::right()
{
    const int count = int(m_items.size());
    if (count == 0)
        return;
    setHighlighted(m_highlighted ? (*m_highlighted + 1) % count : 0);
}

void MediaBarModel::activate()
{
    if (m_highlighted && *m_highlighted < m_items.size() && m_s.paste)
        m_s.paste(m_items.at(*m_highlighted));
}

void MediaBarModel::pressMoved(int index, QPointF translation)
{
    if (m_draggingOut || index < 0 || index >= m_items.size())
        return;
    if (std::abs(translation.x()) <= kDragDistance && std::abs(translation.y()) <= kDragDistance)
        return;
    m_draggingOut = true;
    if (!m_s.beginDrag || !m_s.beginDrag(m_items.at(index)))
        m_draggingOut = false;
}

void MediaBarModel::pressEnded(int index, QPointF translation)
{
    const bool wasDragging = m_draggingOut;
    m_draggingOut = false;
    if (wasDragging || index < 0 || index >= m_items.size())
        return;
    if (std::abs(translation.x()) < kDragDistance && std::abs(translation.y()) < kDragDistance && m_s.paste)
        m_s.paste(m_items.at(index));
}

panelglyph::Glyph MediaBarModel::fileSymbol(const ClipboardItem &item)
{
    using panelglyph::Glyph;
    const std::optional<QUrl> url = item.fileURL();
    if (!url)
        return Glyph::Folder;
    const QString extension = QFileInfo(url->path()).suffix().toLower();
    static const QHash<QString, Glyph> kinds = {
        {QStringLiteral("pdf"), Glyph::Document},     {QStringLiteral("zip"), Glyph::Archive},
        {QStringLiteral("tar"), Glyph::Archive},      {QStringLiteral("gz"), Glyph::Archive},
        {QStringLiteral("rar"), Glyph::Archive},      {QStringLiteral("xz"), Glyph::Archive},
        {QStringLiteral("bz2"), Glyph::Archive},      {QStringLiteral("7z"), Glyph::Archive},
        {QStringLiteral("zst"), Glyph::Archive},      {QStringLiteral("deb"), Glyph::Package},
        {QStringLiteral("appimage"), Glyph::Package}, {QStringLiteral("flatpak"), Glyph::Package},
        {QStringLiteral("app"), Glyph::Package},      {QStringLiteral("iso"), Glyph::Disk},
        {QStringLiteral("img"), Glyph::Disk},         {QStringLiteral("dmg"), Glyph::Disk},
    };
    return kinds.value(extension, Glyph::Folder);
}

#include "moc_MediaBarModel.cpp"
