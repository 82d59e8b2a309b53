#include "insertion/InsertionVerification.h"

namespace verification {

QString lightNormalized(const QString &text)
{
    QString s = text;
    s.replace(QChar(0x00A0), QLatin1Char(' '));
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s.normalized(QString::NormalizationForm_C);
}

QString normalizedForComparison(const QString &text)
{
    QString s = lightNormalized(text);
    s.replace(QChar(0x2019), QLatin1Char('\''));
    s.replace(QChar(0x2018), QLatin1Char('\''));
    s.replace(QChar(0x201C), QLatin1Char('"'));
    s.replace(QChar(0x201D), QLatin1Char('"'));
    QStringList pieces;
    QString current;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char32_t c = s.at(i).isHighSurrogate() && i + 1 < s.size() ? QChar::surrogateToUcs4(s.at(i), s.at(i + 1))
                                                                         : char32_t(s.at(i).unicode());
        const int width = c > 0xFFFF ? 2 : 1;
        if (QChar::isSpace(c) || c == 0x2028 || c == 0x2029 || c == 0x85) {
            if (!current.isEmpty())
                pieces << current;
            current.clear();
        } else {
            current += s.mid(i, width);
        }
        i += width - 1;
    }
    if (!current.isEmpty())
        pieces << current;
    return pieces.join(QLatin1Char(' '));
}

qint64 occurrences(const QString &needle, const QString &text)
{
    if (needle.isEmpty())
        return 0;
    qint64 count = 0;
    qsizetype from = 0;
    while ((from = text.indexOf(needle, from, Qt::CaseSensitive)) >= 0) {
        ++count;
        from += needle.size();
    }
    return count;
}

namespace {
bool rangeInside(const TextRange &r, const QString &value)
{
    return r.location >= 0 && r.length >= 0 && r.location <= value.size() && value.size() - r.location >= r.length;
}
const QString kCodexBundle = QStringLiteral("com.openai.codex");
} // namespace

std::optional<Receipt> makeReceipt(const QString &text, const ElementState &before, const PasteTarget &target)
{
    if (!before.exists || !before.value)
        return std::nullopt;
    Receipt r;
    r.before = *before.value;
    r.words = normalizedForComparison(text);
    r.occurrencesBefore = occurrences(r.words, normalizedForComparison(r.before));
    if (r.before.isEmpty()) {
        r.value = text;
        return r;
    }
    if (!before.selection)
        return r;
    const TextRange range = *before.selection;
    if (!rangeInside(range, r.before))
        return r;
    if (target.application.desktopId == kCodexBundle && r.before == QStringLiteral("\nDo anything")
        && range == TextRange{0, 0}) {
        r.value = text;
        return r;
    }
    QString expected = r.before;
    expected.replace(qsizetype(range.location), qsizetype(range.length), text);
    if (expected == r.before)
        r.requiredCaret = range.location + text.size();
    r.value = expected;
    return r;
}

bool isConfirmed(const ElementState &now, const Receipt &receipt, const PasteTarget &target)
{
    const QString current = now.value.value_or(QString());
    if (receipt.value) {
        bool caretOk = true;
        if (receipt.requiredCaret)
            caretOk = now.selection && now.selection->location == *receipt.requiredCaret && now.selection->length == 0;
        if (caretOk) {
            if (current == *receipt.value)
                return true;
            if (target.prefersKeyboardInsertion && lightNormalized(current) == lightNormalized(*receipt.value))
                return true;
        }
    }
    if (!receipt.words.isEmpty())
        return occurrences(receipt.words, normalizedForComparison(current)) > receipt.occurrencesBefore;
    return false;
}

} // namespace verification
