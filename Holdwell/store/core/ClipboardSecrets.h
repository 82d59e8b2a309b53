#pragma once
// Decides whether copied text looks like a secret (a password, an access token,
// an API key, a signed link) and gives it a short label; plus the smaller
// predicates that keep key material, phone numbers, file names and links apart.
//
// Stateless: the tables are built once on first use and never change, and every
// function is a pure function of its argument, callable from any thread.
// Characters are counted as grapheme clusters; white space, letters and numbers
// are meant in the Unicode sense.

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <optional>

namespace ClipboardSecrets {

struct PatternRule {
    QRegularExpression pattern;
    QString label;
};

struct KeywordRule {
    QString keyword;
    QString label;
};

// Vendor and format patterns, tried in order against the unchanged text; the
// first one found anywhere in the text gives the label.
const QList<PatternRule> &patternRules();

// Keywords looked for in the lower-cased text of short texts (at most 6 words).
const QList<KeywordRule> &keywordRules();

// Query markers that make a link a "Private Link".
const QStringList &signedLinkMarkers();

// Lower-case file extensions that make a single token a file name.
const QStringList &fileExtensions();

// The label of a text that looks secret ("GitHub Token", "Password",
// "Private Link" …), or none.
std::optional<QString> label(const QString &text);

// The first characters of the text (a quarter of its length, at most 4) followed
// by eight bullets; a text shorter than 4 characters becomes the bullets alone.
QString masked(const QString &text);

// The whole text is a phone number: 9 to 15 digits with a leading "+", else 9 to 11.
bool looksLikePhoneNumber(const QString &text);

// PEM key material, a mention of a private key, or a run of 12 or more digits
// (a card or account number) in a text that is not as a whole a phone number.
bool looksLikeKeyOrCardNumber(const QString &text);

// The lower-case host of a web link, or of a bare domain such as
// "docs.example.com/path"; none for anything else.
std::optional<QString> host(const QString &text);

// A single token without "/" whose last "."-separated piece is a known extension.
bool looksLikeFileName(const QString &text);

} // namespace ClipboardSecrets
