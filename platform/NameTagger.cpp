#include "platform/NameTagger.h"

namespace {
bool isNameTokenChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}
bool isNameApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019);
}
} // namespace

QString NameTagger::firstToken(const QString &context, qsizetype start)
{
    qsizetype i = qBound<qsizetype>(0, start, context.size());
    while (i < context.size() && !isNameTokenChar(context.at(i)))
        ++i;
    const qsizetype begin = i;
    while (i < context.size()) {
        if (isNameTokenChar(context.at(i))) {
            ++i;
        } else if (isNameApostrophe(context.at(i)) && i + 1 < context.size() && isNameTokenChar(context.at(i + 1))) {
            i += 2;
        } else {
            break;
        }
    }
    QString token = context.mid(begin, i - begin);
    if (token.size() > 2 && isNameApostrophe(token.at(token.size() - 2)) && token.back().toLower() == QLatin1Char('s'))
        token.chop(2);
    return token;
}
