#include "platform/linux/WordListNameTagger.h"

#include "platform/PlatformLogging.h"

#include <QFile>
#include <QThreadPool>

QString WordListNameTagger::defaultPath()
{
    return QStringLiteral("/usr/share/dict/words");
}

QSet<QString> WordListNameTagger::namesOf(const QStringList &words)
{
    QSet<QString> all(words.cbegin(), words.cend());
    QSet<QString> names;
    for (const QString &w : words) {
        if (w.isEmpty() || !w.front().isUpper() || w.contains(QLatin1Char('\'')))
            continue;
        if (!all.contains(w.toLower()))
            names.insert(w);
    }
    return names;
}

WordListNameTagger::WordListNameTagger(const QString &path) : m_loaded(std::make_shared<Loaded>())
{
    std::weak_ptr<Loaded> target = m_loaded;
    QThreadPool::globalInstance()->start([target, path] {
        QSet<QString> names;
        QFile file(path);
        // A word list is about a megabyte; anything far larger is not one.
        if (file.open(QIODevice::ReadOnly) && file.size() < 64 * 1024 * 1024) {
            QStringList words;
            while (!file.atEnd())
                words << QString::fromUtf8(file.readLine()).trimmed();
            names = namesOf(words);
        } else {
            qCInfo(lcPlatform) << "[WordListNameTagger] word list: not available at" << path;
        }
        if (const std::shared_ptr<Loaded> loaded = target.lock()) {
            QMutexLocker lock(&loaded->mutex);
            loaded->names = std::move(names);
            loaded->done = true;
        }
    });
}

bool WordListNameTagger::isLoaded() const
{
    return m_loaded->done;
}

qsizetype WordListNameTagger::nameCount() const
{
    QMutexLocker lock(&m_loaded->mutex);
    return m_loaded->names.size();
}

bool WordListNameTagger::firstTokenIsName(const QString &context, qsizetype textStart) const
{
    if (!m_loaded->done)
        return false;
    const QString token = firstToken(context, textStart);
    if (token.isEmpty())
        return false;
    QMutexLocker lock(&m_loaded->mutex);
    return m_loaded->names.contains(token);
}
