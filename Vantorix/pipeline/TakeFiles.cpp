#include "pipeline/TakeFiles.h"

#include "pipeline/PipelineSettings.h"

#include "foundation/FileLog.h"

#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "platform/linux/SndfileLibrary.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

namespace takes {

QString takesDirectory()
{
    const QString dir = Paths::applicationSupport() + QStringLiteral("/Takes");
    // A failure shows when the take's file cannot be created in it.
    Paths::makePrivateFolder(dir);
    return dir;
}

QString takeFileName(const QDateTime &now)
{
    const double seconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    return QStringLiteral("recording_") + QString::number(seconds, 'f', 3) + QStringLiteral(".wav");
}

double audioFileDuration(const QString &path)
{
    // Unknown (0) when the sound file library cannot be loaded, as for a file
    // it cannot read.
    const auto &sf = sndfilelibrary::functions();
    if (!sf.loaded || !regularfile::isRegular(path)) // never a FIFO or a device
        return 0;
    SF_INFO info{};
    SNDFILE *file = sf.sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return 0;
    sf.sf_close(file);
    if (info.samplerate <= 0)
        return 0;
    return double(info.frames) / double(info.samplerate);
}

void purgeOldTakes(const QString &directory, double maxAgeSeconds, const QDateTime &now)
{
    QDir dir(directory);
    if (!dir.exists())
        return;
    const auto items = dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &item : items) {
        QDateTime created = item.birthTime();
        if (!created.isValid())
            created = item.lastModified();
        const double age = created.isValid() ? double(created.msecsTo(now)) / 1000.0 : 1e18;
        if (age > maxAgeSeconds) {
            if (item.isDir() && !item.isSymLink())
                QDir(item.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(item.absoluteFilePath());
        }
    }
}

int wordCount(const QString &text)
{
    // Every Unicode white space separates words (a no-break space, a line
    // separator), not only the ASCII ones.
    int count = 0;
    bool inWord = false;
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++count;
        }
    }
    return count;
}

void addDailyProductivityWords(qint64 count, const QDateTime &on, UserDefaults &defaults)
{
    if (count <= 0)
        return;
    const QString &key = pipelinesettings::kDailyProductivityWords.name;
    QVariantMap days = defaults.dictionary(key).value_or(QVariantMap());
    const QString day = on.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    days.insert(day, days.value(day).toLongLong() + count);
    defaults.set(key, days);
}

void updateProductivityStats(const QString &transcript, UserDefaults &defaults, NotificationCenter &notifications,
                             const QDateTime &now)
{
    const int n = wordCount(transcript);
    const double saved = double(n) / 0.6666666666666666;
    {
        UserDefaults::Batch batch(defaults);
        defaults.setInteger(pipelinesettings::kTotalWordsTranscribed.name,
                            defaults.integer(pipelinesettings::kTotalWordsTranscribed.name) + n);
        addDailyProductivityWords(n, now, defaults);
        defaults.setDouble(pipelinesettings::kTotalTimeSaved.name,
                           defaults.doubleValue(pipelinesettings::kTotalTimeSaved.name) + saved);
    }
    notifications.post(kProductivityStatsChanged);
    verboseLog(
        QStringLiteral("[TakeFiles] Updated stats: +%1 words, +%2s saved").arg(n).arg(QString::number(saved, 'f', 1)));
}

namespace {
QMutex &readerMutex()
{
    static QMutex m;
    return m;
}
std::function<std::optional<QString>()> &readerSlot()
{
    static std::function<std::optional<QString>()> r;
    return r;
}
}

void installFrontmostApplicationReader(std::function<std::optional<QString>()> reader)
{
    QMutexLocker lock(&readerMutex());
    readerSlot() = std::move(reader);
}

QString frontmostApplicationName()
{
    std::function<std::optional<QString>()> reader;
    {
        QMutexLocker lock(&readerMutex());
        reader = readerSlot();
    }
    if (reader) {
        const auto name = reader();
        if (name && !name->isEmpty())
            return *name;
    }
    return QStringLiteral("Unknown");
}

} // namespace takes
