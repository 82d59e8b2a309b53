#include "settings/components/views/ApplicationIconImage.h"

#include "settings/AppIconLookup.h"

#include <QFileInfo>

ApplicationIconImage::ApplicationIconImage(AppIconLookup &lookup, QObject *parent) : QObject(parent), m_lookup(lookup)
{
    connect(&m_lookup, &AppIconLookup::indexReady, this, &ApplicationIconImage::answerWaiting);
}

QIcon ApplicationIconImage::iconOf(const QString &found)
{
    if (found.isEmpty())
        return {};
    if (QFileInfo(found).isAbsolute())
        return QFileInfo::exists(found) ? QIcon(found) : QIcon();
    return QIcon::fromTheme(found);
}

QIcon ApplicationIconImage::iconFor(const QStringList &names)
{
    for (const QString &name : names) {
        if (const auto found = m_lookup.icon(name)) {
            QIcon icon = iconOf(*found);
            if (!icon.isNull())
                return icon;
        }
    }
    return {};
}

void ApplicationIconImage::imageFor(const QStringList &names, int pixels, std::function<void(QImage)> done)
{
    if (!done)
        return;
    if (!m_lookup.isIndexReady()) {
        m_waiting.push_back(Waiting{names, pixels, std::move(done)});
        m_lookup.prepare();
        return;
    }
    const QIcon icon = iconFor(names);
    done(icon.isNull() ? QImage() : icon.pixmap(QSize(pixels, pixels)).toImage());
}

void ApplicationIconImage::answerWaiting()
{
    std::vector<Waiting> waiting;
    waiting.swap(m_waiting);
    for (Waiting &w : waiting)
        imageFor(w.names, w.pixels, std::move(w.done));
}

#include "moc_ApplicationIconImage.cpp"
