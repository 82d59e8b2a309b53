#include "foundation/VantorixSessionManager.h"

#include "foundation/FileLog.h"
#include "foundation/FoundationSettings.h"
#include "foundation/SessionCredentialStore.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMetaObject>
#include <QObject>
#include <QUuid>

#include <algorithm>
#include <vector>
#include <stdexcept>

namespace {

const QString kDeviceIDKey = foundationsettings::kDeviceId.name;
const QString kSiblingDeviceIDKey = foundationsettings::kSiblingDeviceId.name;
const QString kDevicePrefix = QStringLiteral("vantorix_");
const QString kSiblingPrefix = QStringLiteral("murmelin_");
const QString kAccessTokenKey = foundationsettings::kLegacyAccessToken.name;
const QString kDictionaryKey = foundationsettings::kUserDictionary.name;
const QString kContactsUploadedKey = foundationsettings::kContactsUploaded.name;
const QString kContactsSignatureKey = foundationsettings::kContactsUploadSignature.name;

QString randomUUIDText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

VantorixSessionManager::VantorixSessionManager(Collaborators collaborators)
    : m_c(std::move(collaborators)), m_mainThread(std::make_unique<QObject>())
{
    if (QCoreApplication *app = QCoreApplication::instance())
        m_mainThread->moveToThread(app->thread());
}

VantorixSessionManager::~VantorixSessionManager() = default;

// ---- Device identifier -------------------------------------------------------

QString VantorixSessionManager::deviceID() const
{
    UserDefaults &defaults = m_c.settings();
    const QString stored = defaults.string(kDeviceIDKey).value_or(QString());
    if (!stored.isEmpty())
        return stored;

    const QString sibling = defaults.string(kSiblingDeviceIDKey).value_or(QString());
    if (!sibling.isEmpty()) {
        const QString tail = sibling.mid(kSiblingPrefix.size());
        // A sibling identifier with nothing after its prefix would give every
        // such installation the same bare "vantorix_"; make a fresh one instead.
        const QString migrated = tail.isEmpty() ? makeDeviceID() : kDevicePrefix + tail;
        defaults.setString(kDeviceIDKey, migrated);
        defaults.remove(kSiblingDeviceIDKey);
        return migrated;
    }

    const QString made = makeDeviceID();
    defaults.setString(kDeviceIDKey, made);
    return made;
}

QString VantorixSessionManager::regenerateDeviceID() const
{
    UserDefaults &defaults = m_c.settings();
    const QString made = kDevicePrefix + randomUUIDText();
    defaults.setString(kDeviceIDKey, made);
    defaults.remove(kSiblingDeviceIDKey);
    defaults.synchronize();
    return made;
}

std::optional<QString> VantorixSessionManager::platformUUID() const
{
    return m_c.platformUUID ? m_c.platformUUID() : std::nullopt;
}

QString VantorixSessionManager::makeDeviceID() const
{
    const std::optional<QString> uuid = platformUUID();
    return kDevicePrefix + (uuid && !uuid->isEmpty() ? *uuid : randomUUIDText());
}

// ---- Session keys ------------------------------------------------------------

QStringList VantorixSessionManager::legacyDefaultsSuiteNames()
{
    return {QStringLiteral("marrowfen.vantorix"), QStringLiteral("com.marrowfen.vantorix"),
            QStringLiteral("marrowfen.murmelin"), QStringLiteral("com.marrowfen.murmelin")};
}

QStringList VantorixSessionManager::sessionKeys()
{
    return {foundationsettings::kConnectedUserEmail.name,
            foundationsettings::kConnectedUserId.name,
            kAccessTokenKey,
            foundationsettings::kIsConnectedToWebapp.name,
            foundationsettings::kUseAnonMode.name,
            QStringLiteral("userEmail"),
            QStringLiteral("user_email"),
            QStringLiteral("email"),
            QStringLiteral("connectedEmail")};
}

void VantorixSessionManager::clearLegacyAccessTokens() const
{
    m_c.settings().remove(kAccessTokenKey);
    for (const QString &name : legacyDefaultsSuiteNames()) {
        if (auto suite = m_c.settings().suite(name)) {
            suite->remove(kAccessTokenKey);
            suite->synchronize();
        }
    }
}

void VantorixSessionManager::clearSessionKeys(UserDefaults &defaults) const
{
    {
        UserDefaults::Batch batch(defaults);
        for (const QString &key : sessionKeys())
            defaults.remove(key);
        // The contacts upload record belongs to the account that made it: the
        // next account on this computer must upload its own contacts.
        defaults.remove(kContactsSignatureKey);
        defaults.remove(kContactsUploadedKey);
    }
    refreshProjectsAvailabilityOnMainActor();
}

void VantorixSessionManager::clearStoredSession(bool clearDictionary) const
{
    clearSessionKeys(m_c.settings());
    for (const QString &name : legacyDefaultsSuiteNames()) {
        if (auto suite = m_c.settings().suite(name)) {
            clearSessionKeys(*suite);
            suite->synchronize();
        }
    }
    if (clearDictionary)
        m_c.settings().remove(kDictionaryKey);
}

void VantorixSessionManager::invalidateSession(const QString &reason, bool clearDictionary) const
{
    verboseLog(QStringLiteral("[VantorixSessionManager] Invalidating session: %1").arg(reason));
    m_c.credentials.deleteAccessToken();
    clearStoredSession(clearDictionary);
    // Always queued: observers run on the main thread after this call has returned.
    m_c.notifications.postAsync(kSessionInvalidatedNotification, SessionInvalidation{reason});
}

void VantorixSessionManager::postSessionInvalidated(const QString &reason) const
{
    m_c.notifications.post(kSessionInvalidatedNotification, SessionInvalidation{reason});
}

std::optional<QString> VantorixSessionManager::storedEmail(UserDefaults &defaults)
{
    static const QStringList keys{foundationsettings::kConnectedUserEmail.name, QStringLiteral("userEmail"),
                                  QStringLiteral("user_email"), QStringLiteral("email"),
                                  QStringLiteral("connectedEmail")};
    for (const QString &key : keys) {
        const std::optional<QString> value = defaults.string(key);
        if (value && !value->isEmpty())
            return value;
    }
    return std::nullopt;
}

VantorixSessionManager::MigrationResult
VantorixSessionManager::migrateSession(UserDefaults &legacy, const std::optional<QString> &fallbackEmail) const
{
    UserDefaults &standard = m_c.settings();
    MigrationResult result;

    const std::optional<QString> legacyEmail = storedEmail(legacy);
    result.movedToken = m_c.credentials.migrateAccessToken(legacy);

    const std::optional<QString> email = legacyEmail ? legacyEmail : fallbackEmail;
    if (email && !email->isEmpty()) {
        settings::write(standard, foundationsettings::kConnectedUserEmail, *email);
        result.email = email;
    }

    const QString userID = settings::read(legacy, foundationsettings::kConnectedUserId);
    if (!userID.isEmpty())
        settings::write(standard, foundationsettings::kConnectedUserId, userID);

    const auto copyBool = [&](const QString &key, bool valueWhenMoved) {
        const QVariant v = legacy.object(key);
        if (v.typeId() == QMetaType::Bool)
            standard.setBool(key, v.toBool());
        else if (result.movedToken)
            standard.setBool(key, valueWhenMoved);
    };
    copyBool(foundationsettings::kIsConnectedToWebapp.name, true);
    copyBool(foundationsettings::kUseAnonMode.name, false);

    legacy.remove(kAccessTokenKey);
    legacy.synchronize();
    standard.synchronize();
    return result;
}

// ---- Contacts sync -----------------------------------------------------------

QList<ContactInfo> VantorixSessionManager::contactsWithPhoneNumbers(const QList<ContactInfo> &contacts)
{
    QList<ContactInfo> out;
    out.reserve(contacts.size());
    for (const ContactInfo &c : contacts)
        if (!c.phoneNumber.trimmed().isEmpty())
            out.append(c);
    return out;
}

namespace {
// UTF-16 units compared in code-point order: a surrogate (a character beyond
// the first plane) sorts after every unit from U+E000 up.
int signatureUnitOrder(char16_t unit)
{
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

bool signatureLineLess(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return signatureUnitOrder(x) < signatureUnitOrder(y);
    }
    return a.size() < b.size();
}

// Appends the name trimmed and in lower case; a name of ASCII letters is
// lowered where it lands, any other through the full case mapping.
void appendLoweredName(QString &to, const QString &name)
{
    const QStringView trimmed = QStringView(name).trimmed();
    const bool ascii = std::all_of(trimmed.begin(), trimmed.end(), [](QChar ch) { return ch.unicode() < 0x80; });
    if (!ascii) {
        to.append(trimmed.toString().toLower());
        return;
    }
    const qsizetype from = to.size();
    to.append(trimmed);
    QChar *unit = to.data() + from;
    for (qsizetype i = 0; i < trimmed.size(); ++i, ++unit)
        if (unit->unicode() >= u'A' && unit->unicode() <= u'Z')
            *unit = QChar(char16_t(unit->unicode() + (u'a' - u'A')));
}
} // namespace

QString VantorixSessionManager::contactsSignature(const QList<ContactInfo> &contacts)
{
    if (contacts.isEmpty())
        return QString();
    // Every line "first|last|digits" goes into one text; the lines are sorted
    // as views into it, so that no line is a string of its own.
    QString text;
    text.reserve(contacts.size() * 40);
    std::vector<std::pair<qsizetype, qsizetype>> lines; // start and length in `text`
    lines.reserve(size_t(contacts.size()));
    // Without a unit from U+D800 up, UTF-16 order is code-point order.
    bool belowSurrogates = true;
    for (const ContactInfo &c : contacts) {
        const qsizetype from = text.size();
        appendLoweredName(text, c.firstName);
        text.append(QLatin1Char('|'));
        appendLoweredName(text, c.lastName);
        text.append(QLatin1Char('|'));
        for (const QChar ch : c.phoneNumber)
            if (ch.isDigit())
                text.append(ch);
        // Sorted by code points of the canonically composed text; a text of
        // code points below U+0300 (no combining mark among them) is composed
        // as it stands.
        const QStringView line = QStringView(text).sliced(from);
        if (!std::all_of(line.begin(), line.end(), [](QChar ch) { return ch.unicode() < 0x300; })) {
            const QString composed = line.toString().normalized(QString::NormalizationForm_C);
            text.truncate(from);
            text.append(composed);
            belowSurrogates = belowSurrogates
                && std::all_of(composed.begin(), composed.end(), [](QChar ch) { return ch.unicode() < 0xD800; });
        }
        lines.emplace_back(from, text.size() - from);
    }
    const QChar *base = text.constData();
    auto view = [base](const std::pair<qsizetype, qsizetype> &line) {
        return QStringView(base + line.first, line.second);
    };
    if (belowSurrogates)
        std::sort(lines.begin(), lines.end(), [&view](const auto &a, const auto &b) { return view(a) < view(b); });
    else
        std::sort(lines.begin(), lines.end(),
                  [&view](const auto &a, const auto &b) { return signatureLineLess(view(a), view(b)); });
    QString joined;
    joined.reserve(text.size() + qsizetype(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            joined.append(QLatin1Char('\n'));
        joined.append(view(lines[i]));
    }
    const QByteArray digest = QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

bool VantorixSessionManager::isContactsUploadCurrent(const QString &signature) const
{
    if (signature.isEmpty())
        return false;
    UserDefaults &defaults = m_c.settings();
    if (defaults.string(kContactsSignatureKey) != signature)
        return false;
    defaults.setBool(kContactsUploadedKey, true);
    return true;
}

void VantorixSessionManager::markContactsUploaded(const QString &signature) const
{
    UserDefaults &defaults = m_c.settings();
    {
        UserDefaults::Batch batch(defaults);
        defaults.setBool(kContactsUploadedKey, true);
        defaults.setString(kContactsSignatureKey, signature);
    }
    defaults.synchronize();
}

QCoro::Task<ContactSyncResponse> VantorixSessionManager::syncContacts(QList<ContactInfo> contacts, bool force) const
{
    const QList<ContactInfo> filtered = contactsWithPhoneNumbers(contacts);
    const QString signature = contactsSignature(filtered);
    if (!force && isContactsUploadCurrent(signature))
        co_return ContactSyncResponse{true, 0, 0, qint64(filtered.size())};

    if (!m_c.uploadContacts)
        throw std::logic_error("contacts upload not available");
    const ContactSyncResponse response = co_await m_c.uploadContacts(filtered);
    if (response.success)
        markContactsUploaded(signature);
    co_return response;
}

// ---- Projects availability -----------------------------------------------------

void VantorixSessionManager::refreshProjectsAvailabilityOnMainActor() const
{
    // After the current call has returned, on the main thread.
    if (m_c.refreshProjectsAvailability && QCoreApplication::instance())
        QMetaObject::invokeMethod(m_mainThread.get(), m_c.refreshProjectsAvailability, Qt::QueuedConnection);
}
