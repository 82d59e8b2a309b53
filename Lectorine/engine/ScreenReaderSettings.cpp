#include "Lectorine/engine/ScreenReaderSettings.h"

#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/ReaderSettings.h"
#include "Lectorine/engine/ReaderSpeed.h"

namespace {

using namespace readersettings;

// A Boolean or a number reads as a Boolean; anything else counts as absent.
bool storedBool(const UserDefaults &d, const settings::Key<bool> &key)
{
    const QVariant v = d.object(key.name);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toBool();
    default:
        return key.fallback;
    }
}

std::optional<double> storedNumber(const UserDefaults &d, const QString &name)
{
    const QVariant v = d.object(name);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return v.toDouble();
    default:
        return std::nullopt;
    }
}

// Every value a string, else nothing at all.
QVariantMap storedVoices(const UserDefaults &d)
{
    const QVariant v = d.object(kVoices.name);
    if (v.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariantMap map = v.toMap();
    for (const QVariant &value : map)
        if (value.typeId() != QMetaType::QString)
            return {};
    return map;
}

ReaderShortcut storedShortcut(const UserDefaults &d)
{
    const QVariant v = d.object(kShortcut.name);
    if (v.typeId() != QMetaType::QString)
        return ReaderShortcut::CommandOptionR;
    return readershortcut::fromRawValue(v.toString()).value_or(ReaderShortcut::CommandOptionR);
}

} // namespace

ScreenReaderSettings::ScreenReaderSettings(UserDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    m_enabled = storedBool(defaults, kEnabled);
    m_showsButton = storedBool(defaults, kShowsButton);
    m_shortcut = storedShortcut(defaults);
    m_voices = storedVoices(defaults);
    m_speed = readerspeed::clamped(storedNumber(defaults, kSpeed.name).value_or(kSpeed.fallback));
    m_barAtTop = storedBool(defaults, kBarAtTop);
    m_autoScroll = storedBool(defaults, kAutoScroll);
    m_offersArticles = storedBool(defaults, kOffersArticles);
    m_azureRegion = azurespeech::region(defaults);
}

void ScreenReaderSettings::setEnabled(bool v)
{
    m_enabled = v;
    settings::write(m_defaults, kEnabled, v);
    Q_EMIT enabledChanged(v);
}

void ScreenReaderSettings::setShowsButton(bool v)
{
    m_showsButton = v;
    settings::write(m_defaults, kShowsButton, v);
    Q_EMIT showsButtonChanged(v);
}

void ScreenReaderSettings::setShortcut(ReaderShortcut v)
{
    m_shortcut = v;
    settings::write(m_defaults, kShortcut, readershortcut::rawValue(v));
    Q_EMIT shortcutChanged(v);
}

void ScreenReaderSettings::setVoices(const QVariantMap &v)
{
    m_voices = v;
    settings::write(m_defaults, kVoices, v);
    Q_EMIT voicesChanged(v);
}

void ScreenReaderSettings::setSpeed(double v)
{
    m_speed = v;
    settings::write(m_defaults, kSpeed, v);
    Q_EMIT speedChanged(v);
}

void ScreenReaderSettings::setBarAtTop(bool v)
{
    m_barAtTop = v;
    settings::write(m_defaults, kBarAtTop, v);
    Q_EMIT barAtTopChanged(v);
}

void ScreenReaderSettings::setAutoScroll(bool v)
{
    m_autoScroll = v;
    settings::write(m_defaults, kAutoScroll, v);
    Q_EMIT autoScrollChanged(v);
}

void ScreenReaderSettings::setOffersArticles(bool v)
{
    m_offersArticles = v;
    settings::write(m_defaults, kOffersArticles, v);
    Q_EMIT offersArticlesChanged(v);
}

void ScreenReaderSettings::setAzureRegion(const QString &v)
{
    m_azureRegion = v;
    settings::write(m_defaults, kAzureRegion, v);
    Q_EMIT azureRegionChanged(v);
}

void ScreenReaderSettings::setHasAzureKey(bool v)
{
    if (v == m_hasAzureKey)
        return;
    m_hasAzureKey = v;
    Q_EMIT hasAzureKeyChanged(v);
}

void ScreenReaderSettings::registerEnabledDefault(bool enabledByDefault)
{
    const settings::Key<bool> registered{kEnabled.name, enabledByDefault};
    setEnabled(storedBool(m_defaults, registered));
}

#include "moc_ScreenReaderSettings.cpp"
