#include "platform/linux/WordListNameTagger.h"

#include "platform/PlatformLogging.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace {
// By the bytes as unsigned values, a shorter prefix first (memcmp's order,
// which compares whole words at a time, unlike a loop over the characters).
bool lessBytes(QByteArrayView a, QByteArrayView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const int c = common > 0 ? std::memcmp(a.data(), b.data(), size_t(common)) : 0;
    return c != 0 ? c < 0 : a.size() < b.size();
}

// A word as a name candidate: a capital first letter and no apostrophe
// ("Anna's" is a form of a name, not one). A plain ASCII first letter other
// than A-Z is answered without decoding the word.
bool mayBeName(QByteArrayView word, QString *decoded)
{
    if (word.isEmpty())
        return false;
    const uchar first = uchar(word.front());
    if (first < 0x80 && (first < 'A' || first > 'Z'))
        return false;
    if (word.contains('\''))
        return false;
    *decoded = QString::fromUtf8(word);
    return !decoded->isEmpty() && decoded->front().isUpper();
}
} // namespace

QString WordListNameTagger::defaultPath()
{
    return QStringLiteral("/usr/share/dict/words");
}

WordListNameTagger::Names WordListNameTagger::Names::of(QByteArrayView list)
{
    std::vector<QByteArrayView> words;
    words.reserve(size_t(list.count('\n')) + 1);
    for (qsizetype start = 0; start < list.size();) {
        qsizetype end = list.indexOf('\n', start);
        if (end < 0)
            end = list.size();
        const QByteArrayView word = list.sliced(start, end - start).trimmed();
        if (!word.isEmpty())
            words.push_back(word);
        start = end + 1;
    }
    std::vector<QByteArrayView> sorted = words;
    std::sort(sorted.begin(), sorted.end(), lessBytes);
    const auto listed = [&sorted](QByteArrayView w) {
        return std::binary_search(sorted.begin(), sorted.end(), w, lessBytes);
    };

    std::vector<QByteArrayView> names;
    QString word;
    for (const QByteArrayView w : words) {
        if (mayBeName(w, &word) && !listed(word.toLower().toUtf8()))
            names.push_back(w);
    }
    std::sort(names.begin(), names.end(), lessBytes);
    names.erase(std::unique(names.begin(), names.end()), names.end());

    Names out;
    qsizetype bytes = 0;
    for (const QByteArrayView n : names)
        bytes += n.size();
    out.m_text.reserve(bytes);
    out.m_starts.reserve(names.size());
    for (const QByteArrayView n : names) {
        out.m_starts.push_back(quint32(out.m_text.size()));
        out.m_text.append(n);
    }
    return out;
}

QByteArrayView WordListNameTagger::Names::at(qsizetype i) const
{
    const quint32 start = m_starts[size_t(i)];
    const quint32 end = size_t(i) + 1 < m_starts.size() ? m_starts[size_t(i) + 1] : quint32(m_text.size());
    return QByteArrayView(m_text).sliced(start, end - start);
}

bool WordListNameTagger::Names::contains(QByteArrayView word) const
{
    qsizetype lo = 0, hi = size();
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo) / 2;
        if (lessBytes(at(mid), word))
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < size() && at(lo) == word;
}

WordListNameTagger::WordListNameTagger(const QString &path) : m_loaded(std::make_shared<Loaded>())
{
    std::weak_ptr<Loaded> target = m_loaded;
    QThreadPool::globalInstance()->start([target, path] {
        Names names;
        // A word list is about a megabyte; anything far larger is not one.
        if (const auto words = regularfile::read(path, 64 * 1024 * 1024 - 1).bytes) {
            names = Names::of(*words);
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
    const QByteArray utf8 = token.toUtf8();
    QMutexLocker lock(&m_loaded->mutex);
    return m_loaded->names.contains(utf8);
}
