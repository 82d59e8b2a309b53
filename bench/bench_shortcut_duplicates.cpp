// The voice shortcuts page's duplicate phrase check over 1,000 shortcuts of
// three phrases each (one in ten repeats an earlier phrase), against one
// QHash count of the same lower-cased phrases in the same run (goal: at most
// 2×). Each measure is the median of its repeats, the sides interleaved.
//
//   bench_shortcut_duplicates [repeats=41]

#include "shortcuts/ShortcutDuplicates.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kShortcuts = 1000;

QList<VoiceCommand> benchShortcuts()
{
    static const char *const modes[] = {"exact", "starts_with", "contains"};
    QList<VoiceCommand> list;
    for (int i = 0; i < kShortcuts; ++i) {
        VoiceCommand c;
        c.id = QStringLiteral("s%1").arg(i);
        c.matchMode = QString::fromLatin1(modes[i % 3]);
        const int repeated = i % 10 == 9 ? i - 5 : i;
        c.triggerPhrase = QStringLiteral("Open Thing %1 | launch item %2|Show Page %3").arg(repeated).arg(i).arg(i);
        list << c;
    }
    return list;
}

double medianOf(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 41;
    const QList<VoiceCommand> shortcuts = benchShortcuts();
    QList<double> check, hash;
    qsizetype sink = 0;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer timer;
        timer.start();
        const ShortcutDuplicates found(shortcuts);
        sink += found.byCommand().size() + found.summary(QLocale::c()).value_or(QString()).size();
        check << timer.nsecsElapsed() / 1e6;

        timer.restart();
        QHash<QString, int> counts;
        for (const VoiceCommand &c : shortcuts)
            for (const QString &phrase : c.triggerPhrases())
                ++counts[phrase.toLower()];
        sink += counts.size();
        hash << timer.nsecsElapsed() / 1e6;
    }
    const double c = medianOf(check), h = medianOf(hash);
    std::printf("duplicate check, 1,000 shortcuts x 3 phrases: %.3f ms\n", c);
    std::printf("QHash count of the lower-cased phrases:       %.3f ms\n", h);
    std::printf("ratio: %.2fx (goal: at most 2x)  [%lld]\n", h > 0 ? c / h : 0.0, static_cast<long long>(sink));
    return 0;
}
