#include "home/core/FormatCharacters.h"

#include <unicode/uchar.h>

QString removingFormatCharacters(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (u_hasBinaryProperty(UChar32(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT)
            || u_charType(UChar32(c)) == U_FORMAT_CHAR)
            continue;
        kept.append(QStringView(QChar::fromUcs4(c)));
    }
    return kept;
}
