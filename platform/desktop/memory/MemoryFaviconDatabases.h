#pragma once
// Browser icons in memory for tests: host → bytes; records the hosts asked.

#include "platform/desktop/FaviconDatabases.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

class MemoryFaviconDatabases : public FaviconDatabases {
public:
    QHash<QString, QByteArray> icons;

    std::optional<QByteArray> iconFor(const QString &host) const override
    {
        QMutexLocker lock(&m_mutex);
        m_asked.append(host);
        const auto it = icons.constFind(host);
        if (it == icons.constEnd())
            return std::nullopt;
        return *it;
    }
    QStringList asked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }

private:
    mutable QMutex m_mutex;
    mutable QStringList m_asked;
};
