#include "platform/linux/EnchantSpellChecker.h"

#include "platform/PlatformLogging.h"

#include <QLocale>
#include <QStringList>

#include <enchant.h>

struct EnchantSpellChecker::Enchant {
    EnchantBroker *broker = nullptr;
    EnchantDict *dict = nullptr;
    ~Enchant()
    {
        if (dict)
            enchant_broker_free_dict(broker, dict);
        if (broker)
            enchant_broker_free(broker);
    }
};

EnchantSpellChecker::EnchantSpellChecker(const QString &languageTag) : m_enchant(std::make_unique<Enchant>())
{
    m_enchant->broker = enchant_broker_init();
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
        if (enchant_broker_dict_exists(m_enchant->broker, utf8.constData()) == 1) {
            m_enchant->dict = enchant_broker_request_dict(m_enchant->broker, utf8.constData());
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
    return enchant_dict_check(m_enchant->dict, utf8.constData(), utf8.size()) > 0;
}
