#include "localmodels/SpeechText.h"

#include "platform/linux/SndfileLibrary.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace speechtext {

namespace {
constexpr int kShortestSentence = 28;

bool isHorizontalSpace(QChar c)
{
    return c != u'\n' && c != u'\r' && c.isSpace();
}

QString trimHorizontal(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isHorizontalSpace(s.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(s.at(end - 1)))
        --end;
    return s.mid(begin, end - begin);
}

// User-perceived characters (an emoji of several code points is one).
int graphemes(const QString &s)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}
} // namespace

QStringList splitSentences(const QString &text)
{
    QString flat = text;
    flat.replace(u'\n', u' ');
    QStringList pieces;
    QString current;
    for (const QChar c : flat) {
        current += c;
        if (c == u'.' || c == u'!' || c == u'?' || c == u':') {
            const QString sentence = trimHorizontal(current);
            if (!sentence.isEmpty())
                pieces << sentence;
            current.clear();
        }
    }
    if (const QString rest = trimHorizontal(current); !rest.isEmpty())
        pieces << rest;
    QStringList merged;
    for (const QString &piece : pieces) {
        if (!merged.isEmpty() && graphemes(merged.last()) < kShortestSentence)
            merged.last() += u' ' + piece;
        else
            merged << piece;
    }
    if (merged.isEmpty())
        return {text};
    return merged;
}

std::optional<double> audioDuration(const QString &file)
{
    // Unknown without the sound file library, as for a file it cannot read.
    const auto &sf = sndfilelibrary::functions();
    SF_INFO info{};
    SNDFILE *f = sf.loaded && regularfile::isRegular(file)
        ? sf.sf_open(QFile::encodeName(file).constData(), SFM_READ, &info)
        : nullptr;
    if (!f)
        return std::nullopt;
    sf.sf_close(f);
    if (info.samplerate <= 0)
        return std::nullopt;
    return double(info.frames) / double(info.samplerate);
}

double spokenDuration(const QString &text, const QString &file)
{
    if (const std::optional<double> seconds = audioDuration(file))
        return *seconds;
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    const qsizetype words = std::max<qsizetype>(1, text.split(whitespace, Qt::SkipEmptyParts).size());
    return std::max(0.8, double(words) / 2.7);
}

} // namespace speechtext
