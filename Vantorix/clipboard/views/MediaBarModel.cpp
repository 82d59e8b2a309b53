#include "clipboard/views/MediaBarModel.h"

#include <QFileInfo>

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

QString MediaBarModel::fileIconName(const ClipboardItem &item)
{
    const std::optional<QUrl> url = item.fileURL();
    if (!url)
        return QStringLiteral("folder.fill");
    const QString extension = QFileInfo(url->path()).suffix().toLower();
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("doc.fill");
    if (extension == QLatin1String("zip") || extension == QLatin1String("tar") || extension == QLatin1String("gz")
        || extension == QLatin1String("rar"))
        return QStringLiteral("archivebox.fill");
    if (extension == QLatin1String("app"))
        return QStringLiteral("app.gift.fill");
    if (extension == QLatin1String("dmg"))
        return QStringLiteral("externaldrive.fill");
    return QStringLiteral("folder.fill");
}

#include "moc_MediaBarModel.cpp"
