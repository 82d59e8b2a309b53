#pragma once
// The local test of whether a transcript looks like something said to the
// computer (worth classifying), and the narrower test of an obvious web
// request that needs no classification at all. Word sets in English and
// Greek, the installed applications' names, no state.

#include <QString>
#include <QStringList>

namespace commandprefilter {

// Lower-cased, ’ read as ', split at white space and , . ; : ! ? " ( ) [ ].
QStringList commandWords(const QString &text);
bool looksLikeVoiceCommand(const QString &text, const QStringList &appNames);
bool looksLikeBrowserTask(const QString &text, const QStringList &appNames);

} // namespace commandprefilter
