#include "support/TestRunner.h"

#include "Holdwell/store/core/ClipboardSecrets.h"

#include <QTest>

namespace {
// Optional texts compared as plain strings; no label is ever this text.
const QString kNone = QStringLiteral("<none>");
QString orNone(const std::optional<QString> &value)
{
    return value.value_or(kNone);
}
const QString kBullets(8, QChar(0x2022));
}

class ClipboardSecretsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void label_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        // One realistic secret of each vendor and format.
        QTest::newRow("generated password") << "aB3dE9-Xy7kQ2-mN4pR8"
                                            << "Password";
        QTest::newRow("app password") << "abcd efgh ijkl mnop"
                                      << "App Password";
        QTest::newRow("tracker webhook secret") << "lin_wh_Zx81kQp2Lm4Nr6Ts8Vu0Wy3"
                                                << "Linear Webhook Secret";
        QTest::newRow("tracker api key") << "lin_api_9fKx2LmQp7RtVw3YzB8cD1eF"
                                         << "Linear API Key";
        QTest::newRow("tracker oauth key") << "lin_oauth_4d2c8e1f0a9b7c6d"
                                           << "Linear API Key";
        QTest::newRow("code host classic token") << "ghp_R2d2C3po4Bb8Yoda9Luke1Leia5Han7Chewy"
                                                 << "GitHub Token";
        QTest::newRow("code host fine-grained token") << "github_pat_11ABCDEFG0123456789_abcdef"
                                                      << "GitHub Token";
        QTest::newRow("ai vendor key before the shared prefix") << "sk-ant-api03-Qw8eRt5yUi2oPa6sDf"
                                                                << "Anthropic Key";
        QTest::newRow("project key") << "sk-proj-Ab12Cd34Ef56Gh78Ij90"
                                     << "OpenAI Key";
        QTest::newRow("plain sk key") << "sk-Ab12Cd34Ef56Gh78"
                                      << "OpenAI Key";
        QTest::newRow("payments key") << "sk_live_51HaBcDeFgHiJkLmNoPq"
                                      << "Stripe Key";
        QTest::newRow("payments test publishable key") << "pk_test_TYooMQauvdEDq54NiTphI7jx"
                                                       << "Stripe Key";
        QTest::newRow("chat token") << "xoxb-123456789012-1234567890123-AbCdEfGh"
                                    << "Slack Token";
        QTest::newRow("cloud access key id") << "AKIAIOSFODNN7EXAMPLE"
                                             << "AWS Key";
        QTest::newRow("maps api key") << "AIzaSyD-9tSrke72PouQMnMX-a7eZSW0jkFMBWY"
                                      << "Google API Key";
        QTest::newRow("webhook signing secret") << "whsec_MfKQ9r8GKYqrTwjUPD8ILPZIo2LaLaSw"
                                                << "Webhook Secret";
        QTest::newRow("shop token") << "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"
                                    << "Shopify Token";
        QTest::newRow("code host personal token") << "glpat-xY9zW8vU7tS6rQ5pO4nM"
                                                  << "GitLab Token";
        QTest::newRow("database token") << "sbp_0102030405060708090a0b0c0d0e0f10"
                                        << "Supabase Token";
        QTest::newRow("edge network user token") << "cfut_Zq1Wx2Ec3Rv4Tb5Yn6Um7"
                                                 << "Cloudflare Token";
        QTest::newRow("json web token") << "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.sig"
                                        << "JWT";
        QTest::newRow("secret inside long prose")
            << "here is the deploy key for tomorrow: sk-ant-api03-Qw8eRt5yUi2oPa6sDf thanks"
            << "Anthropic Key";
        QTest::newRow("env assignment") << "GITHUB_TOKEN=ghp_R2d2C3po4Bb8Yoda9Luke1Leia5"
                                        << "GitHub Token";
        QTest::newRow("prefix inside a word") << "mysk_live_abc" << kNone;
        QTest::newRow("classic prefix with short body") << "ghp_abc123" << kNone;

        // Keywords, only for texts of at most six words.
        QTest::newRow("password note") << "my password is hunter two"
                                       << "Password";
        QTest::newRow("six words with password") << "the wifi password is on fridge"
                                                 << "Password";
        QTest::newRow("seven words with password") << "the wifi password is on the fridge" << kNone;
        QTest::newRow("passcode") << "door passcode 4821"
                                  << "Code";
        QTest::newRow("api key words") << "the API key is here"
                                       << "API Key";
        QTest::newRow("apikey inside a longer word") << "myapikeyvalue"
                                                     << "API Key";
        QTest::newRow("secret") << "client secret"
                                << "Secret";
        QTest::newRow("bearer header") << "Bearer q8w7e6r5t4y3u2i1"
                                       << "Token";
        QTest::newRow("strong password groups with spaces") << "aB3dE9 Xy7kQ2 mN4pR8" << kNone;

        // Single tokens that are not secrets.
        QTest::newRow("empty") << "" << kNone;
        QTest::newRow("word") << "Kubernetes" << kNone;
        QTest::newRow("sentence") << "See you at the station at 5." << kNone;
        QTest::newRow("e-mail address") << "jane.doe@example.com" << kNone;
        QTest::newRow("e-mail in short sentence") << "write to jane@example.com today" << kNone;
        QTest::newRow("plain link") << "https://www.example.com/search?q=cats" << kNone;
        QTest::newRow("bare domain") << "example.com" << kNone;
        QTest::newRow("phone number") << "5551234567" << kNone;
        QTest::newRow("spaced phone number") << "+1 (555) 123-4567" << kNone;
        QTest::newRow("file name") << "Budget_Q3-2024.xlsx" << kNone;
        QTest::newRow("absolute path") << "/usr/local/bin/Thing-2.0" << kNone;
        QTest::newRow("home path") << "~/Projects/App-3!" << kNone;
        QTest::newRow("hex digest") << "da39a3ee5e6b4b0d3255bfef95601890afd80709" << kNone;
        QTest::newRow("uuid") << "123e4567-e89b-12d3-a456-426614174000" << kNone;

        // Signed links.
        QTest::newRow("signature link") << "https://files.example.com/doc.pdf?X-Amz-Signature=abcd"
                                        << "Private Link";
        QTest::newRow("sig link on local host") << "http://localhost:3000/share?sv=1&sig=abc"
                                                << "Private Link";
        QTest::newRow("parameter ending in key") << "https://example.com/embed?sitekey=abc"
                                                 << "Private Link";
        QTest::newRow("code link") << "https://example.com/callback?code=4f2a"
                                   << "Private Link";
        QTest::newRow("bare domain with path and marker") << "docs.example.co.uk/share?sig=abc"
                                                          << "Private Link";
        // The keyword step comes first, so a token parameter reads as a token.
        QTest::newRow("token parameter") << "https://example.com/reset?token=abc123"
                                         << "Token";

        // Shapes of generated keys and passwords.
        QTest::newRow("24-character key") << "k3v9x2m8q4w7z1p6r5t0y8u2"
                                          << "Key";
        QTest::newRow("same with underscore") << "k3v9x2m8q4w7_1p6r5t0y8u2" << kNone;
        QTest::newRow("19 characters") << "k3v9x2m8q4w7z1p6r5t" << kNone;
        QTest::newRow("20 letters only") << "abcdefghijklmnopqrst" << kNone;
        QTest::newRow("mixed with symbol") << "Tr0ub4dor&3"
                                           << "Password";
        QTest::newRow("short mixed with symbol") << "aB1!"
                                                 << "Password";
        QTest::newRow("mixed without symbol") << "Tr0ub4dor3" << kNone;
        QTest::newRow("non-ASCII mixed with symbol") << QString::fromUtf8("Ünïcødé9€x") << "Password";
    }
    void label()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(orNone(ClipboardSecrets::label(text)), expected);
    }

    void masked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << kBullets;
        QTest::newRow("3 characters") << "abc" << kBullets;
        QTest::newRow("4 characters") << "abcd"
                                      << "a" + kBullets;
        QTest::newRow("10 characters") << "abcdefghij"
                                       << "ab" + kBullets;
        QTest::newRow("100 characters") << QString(96, 'x').prepend("wxyz") << "wxyz" + kBullets;
        // Eight flags, each two code points: counted and cut as characters.
        const QString flags = QString::fromUtf8("🇩🇪🇫🇷🇮🇹🇪🇸🇬🇧🇺🇸🇯🇵🇨🇦");
        QTest::newRow("grapheme clusters") << flags << QString::fromUtf8("🇩🇪🇫🇷") + kBullets;
    }
    void masked()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ClipboardSecrets::masked(text), expected);
    }

    void phoneNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("phone");
        QTest::newRow("10 digits with spaces") << "555 123 4567" << true;
        QTest::newRow("10 digits with parentheses") << "(555) 123-4567" << false; // must start with a digit or +
        QTest::newRow("parentheses after the first digit") << "1 (555) 123-4567" << true;
        QTest::newRow("plus and 12 digits") << "+441234567890" << true;
        QTest::newRow("12 digits without plus") << "441234567890" << false;
        QTest::newRow("8 digits") << "5551-2345" << false;
        QTest::newRow("plus and 16 digits") << "+1234567890123456" << false;
        QTest::newRow("words around it") << "call 5551234567" << false;
        QTest::newRow("empty") << "" << false;
    }
    void phoneNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, phone);
        QCOMPARE(ClipboardSecrets::looksLikePhoneNumber(text), phone);
    }

    void keyOrCardNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("key");
        QTest::newRow("card in groups of four") << "4242 4242 4242 4242" << true;
        QTest::newRow("card with hyphens") << "4242-4242-4242" << true;
        QTest::newRow("international phone") << "+441234567890" << false;
        QTest::newRow("spaced international phone") << "+44 20 7946 0958" << false;
        QTest::newRow("account number in a sentence") << "wire to account 123456789012 please" << true;
        QTest::newRow("11 digits") << "12345678901" << false;
        QTest::newRow("short run before a long one") << "12 34 56 78 90 and 1234567890123" << true;
        QTest::newRow("pem armour") << "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjE=" << true;
        QTest::newRow("private key words") << "where is the Private Key file" << true;
        QTest::newRow("plain text") << "see you at 10:30 tomorrow" << false;
        QTest::newRow("empty") << "" << false;
    }
    void keyOrCardNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, key);
        QCOMPARE(ClipboardSecrets::looksLikeKeyOrCardNumber(text), key);
    }

    void host_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("link, lower-cased") << "HTTPS://Docs.Example.COM/path?q=1"
                                           << "docs.example.com";
        QTest::newRow("local host with scheme") << "http://localhost:8080/x"
                                                << "localhost";
        QTest::newRow("local host bare") << "localhost:8080" << kNone;
        QTest::newRow("bare three-label domain with path") << "docs.example.co.uk/guide"
                                                           << "docs.example.co.uk";
        QTest::newRow("bare domain with port") << "example.com:8443"
                                               << "example.com";
        QTest::newRow("e-mail address") << "user@example.com" << kNone;
        QTest::newRow("white space") << "example .com" << kNone;
        QTest::newRow("other scheme") << "ftp://example.com" << kNone;
        QTest::newRow("single word") << "hello" << kNone;
        QTest::newRow("scheme only") << "https://" << kNone;
        QTest::newRow("empty") << "" << kNone;
        QTest::newRow("percent-encoded host is decoded") << "https://ex%61mple.com/"
                                                         << "example.com";
    }
    void host()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(orNone(ClipboardSecrets::host(text)), expected);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fileName");
        QTest::newRow("known extension") << "report.pdf" << true;
        QTest::newRow("upper-case extension") << "Archive.TAR.ZIP" << true;
        QTest::newRow("dot file") << ".env" << true;
        QTest::newRow("trailing dot") << "photo.jpeg." << true;
        QTest::newRow("unknown extension") << "setup.exe" << false;
        QTest::newRow("domain") << "example.com" << false;
        QTest::newRow("path") << "src/main.rs" << false;
        QTest::newRow("white space") << "my notes.txt" << false;
        QTest::newRow("no dot") << "README" << false;
        QTest::newRow("dots only") << "..." << false;
        QTest::newRow("empty") << "" << false;
    }
    void fileName()
    {
        QFETCH(QString, text);
        QFETCH(bool, fileName);
        QCOMPARE(ClipboardSecrets::looksLikeFileName(text), fileName);
    }
};

VANTORIX_TEST(ClipboardSecretsTest)
#include "tst_ClipboardSecrets.moc"
