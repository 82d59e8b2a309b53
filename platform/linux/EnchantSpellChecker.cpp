#include "platform/linux/EnchantSpellChecker.h"

#include "platform/PlatformLogging.h"
#include "platform/linux/SonameLibrary.h"

#include <QLocale>
#include <QStringList>

#include <enchant.h>

#define VANTORIX_ENCHANT_FUNCTIONS(X)                                                                                  \
    X(enchant_broker_init)                                                                                             \
    X(enchant_broker_free)                                                                                             \
    X(enchant_broker_dict_exists)                                                                                      \
    X(enchant_broker_request_dict)                                                                                     \
    X(enchant_broker_free_dict)                                                                                        \
    X(enchant_dict_check)

struct EnchantSpellChecker::Enchant {
#define VANTORIX_ENCHANT_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_ENCHANT_FUNCTIONS(VANTORIX_ENCHANT_MEMBER)
#undef VANTORIX_ENCHANT_MEMBER
    EnchantBroker *broker = nullptr;
    EnchantDict *dict = nullptr;

    // Why the library's functions are missing; empty when all were found. The
    // library stays loaded for the rest of the run.
    QString open(const QByteArray &library)
    {
        SonameLibrary loaded(library.constData(), QStringLiteral("the spelling library"));
#define VANTORIX_ENCHANT_RESOLVE(name) loaded.resolve(name, #name);
        VANTORIX_ENCHANT_FUNCTIONS(VANTORIX_ENCHANT_RESOLVE)
#undef VANTORIX_ENCHANT_RESOLVE
        return loaded.reason();
    }

    ~Enchant()
    {
        if (dict)
            enchant_broker_free_dict(broker, dict);
        if (broker)
            enchant_broker_free(broker);
    }
};

EnchantSpellChecker::EnchantSpellChecker(const QString &languageTag)
    : EnchantSpellChecker(languageTag, QByteArrayLiteral(VANTORIX_ENCHANT_SONAME))
{}

EnchantSpellChecker::EnchantSpellChecker(const QString &languageTag, const QByteArray &library)
    : m_enchant(std::make_unique<Enchant>())
{
    if (const QString why = m_enchant->open(library); !why.isEmpty()) {
        m_enchant = std::make_unique<Enchant>(); // none of its functions
        m_error = QStringLiteral("Spelling is not checked: the spelling library could not be loaded (%1)").arg(why);
        qCWarning(lcPlatform).noquote() << "[EnchantSpellChecker]" << m_error;
        return;
    }
    m_enchant->broker = m_enchant->enchant_broker_init();
    if (!m_enchant->broker)
        return;
    QStringList tags;
    if (!languageTag.isEmpty()) {
        tags << languageTag;
    } else {
        const QString locale = QLocale::system().name(); // "en_US", "C" without a locale
        if (locale.contains(QLatin1Char('_')))
            tags << locale << locale.section(QLatin1Char('_'), 0, 0);
        tags << QStringLiteral("en_US");
    }
    for (const QString &tag : tags) {
        const QByteArray utf8 = tag.toUtf8();
        if (m_enchant->enchant_broker_dict_exists(m_enchant->broker, utf8.constData()) == 1) {
            m_enchant->dict = m_enchant->enchant_broker_request_dict(m_enchant->broker, utf8.constData());
            if (m_enchant->dict) {
                m_language = tag;
                return;
            }
        }
    }
    qCInfo(lcPlatform) << "[EnchantSpellChecker] spelling: no dictionary for" << tags.join(QStringLiteral(", "));
}

EnchantSpellChecker::~EnchantSpellChecker() = default;

bool EnchantSpellChecker::isMisspelled(const QString &word) const
{
    if (!m_enchant->dict || word.isEmpty())
        return false;
    const QByteArray utf8 = word.toUtf8();
    return m_enchant->enchant_dict_check(m_enchant->dict, utf8.constData(), utf8.size()) > 0;
}
