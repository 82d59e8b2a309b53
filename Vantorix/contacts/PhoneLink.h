#pragma once
// The one form a phone number is dialled in: a "tel:" link of a leading plus
// sign (when the number starts with one) and the number's decimal digits of
// any script as ASCII digits; everything else (blanks, brackets, dashes,
// letters) is dropped. And the one form a number appears in the log: its last
// two digits.

#include <QString>
#include <QUrl>
#include <optional>

namespace phonelink {

// Nothing when the number holds no digit.
std::optional<QUrl> telUrl(const QString &number);
// "number ending 67"; "no number" without digits. Never the name, never the number.
QString forLog(const QString &number);

} // namespace phonelink
