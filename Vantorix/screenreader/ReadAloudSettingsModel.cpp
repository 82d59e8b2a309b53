#include "screenreader/ReadAloudSettingsModel.h"

#include "Lectorine/engine/AzureFailure.h"
#include "Lectorine/engine/AzureSpeech.h"
#include "Lectorine/engine/MicrosoftVoices.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/engine/ScreenVoices.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

ReadAloudSettingsModel::ReadAloudSettingsModel(ScreenReaderSettings &settings, AzureKeyStore &keys, KeyCheck check,
                                               QObject *parent)
    : QObject(parent), m_settings(settings), m_keys(keys), m_check(std::move(check))
{}

void ReadAloudSettingsModel::setAzureKey(const QString &key)
{
    m_azureKey = key;
    Q_EMIT changed();
}

bool ReadAloudSettingsModel::canSave() const
{
    return !m_checking && !m_azureKey.trimmed().isEmpty();
}

QString ReadAloudSettingsModel::saveTitle() const
{
    return m_checking ? QStringLiteral("Checking…") : QStringLiteral("Save");
}

QString ReadAloudSettingsModel::savedKeyText() const
{
    return QStringLiteral("Azure Speech key saved for ") + azurespeech::normalisedRegion(m_settings.azureRegion())
        + QStringLiteral(". Νέστορας, Αθηνά, Ava and the other Microsoft voices are on.");
}

QString ReadAloudSettingsModel::voiceInUse() const
{
    if (m_voices.browserInstalled && m_voices.browserInstalled())
        return QStringLiteral("Voice in use: Microsoft Edge's voices.");
    if (m_settings.hasAzureKey())
        return QStringLiteral("Voice in use: the Microsoft voices of your Azure Speech key.");
    const QString local = m_voices.localVoice ? m_voices.localVoice() : QString();
    if (!local.isEmpty())
        return QStringLiteral("Voice in use: ") + local
            + QStringLiteral(". Microsoft Edge is not installed and no Azure Speech key is saved.");
    return QStringLiteral("No voice can read here: install flite (sudo apt install flite) or Microsoft Edge, or "
                          "save an Azure Speech key.");
}

QCoro::Task<void> ReadAloudSettingsModel::saveAzureKey()
{
    if (!canSave())
        co_return;
    QPointer<ReadAloudSettingsModel> self(this);
    const QString key = m_azureKey.trimmed();
    const QString region = m_settings.azureRegion().trimmed().toLower();
    m_checking = true;
    m_azureMessage.clear();
    Q_EMIT changed();
    QString failure;
    try {
        QCoro::Task<void> checking = m_check(key, region);
        co_await checking;
    } catch (const AzureFailure &f) {
        failure = f.message();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        m_azureMessage = failure; // the key stays in the field
    } else {
        AzureKeyStore *keys = &m_keys;
        QFuture<QString> saving = QtConcurrent::run(&m_workers, [keys, key] {
            try {
                keys->saveKey(key);
            } catch (const AzureFailure &f) {
                return f.message();
            }
            return QString();
        });
        const QString saveFailure = co_await saving;
        if (!self)
            co_return;
        if (!saveFailure.isEmpty()) {
            m_azureMessage = saveFailure;
        } else {
            m_settings.setAzureRegion(region);
            m_azureKey.clear();
        }
    }
    QCoro::Task<void> refreshing = refreshAzureKey();
    co_await refreshing;
    if (!self)
        co_return;
    m_checking = false;
    Q_EMIT changed();
}

QCoro::Task<void> ReadAloudSettingsModel::removeAzureKey()
{
    QPointer<ReadAloudSettingsModel> self(this);
    AzureKeyStore *keys = &m_keys;
    QFuture<QString> removing = QtConcurrent::run(&m_workers, [keys] {
        try {
            keys->removeKey();
        } catch (const AzureFailure &f) {
            return f.message();
        }
        return QString();
    });
    const QString failure = co_await removing;
    if (!self)
        co_return;
    m_azureMessage = failure;
    QCoro::Task<void> refreshing = refreshAzureKey();
    co_await refreshing;
    if (self)
        Q_EMIT changed();
}

QCoro::Task<void> ReadAloudSettingsModel::refreshAzureKey()
{
    QPointer<ReadAloudSettingsModel> self(this);
    AzureKeyStore *keys = &m_keys;
    QFuture<bool> reading = QtConcurrent::run(&m_workers, [keys] { return keys->hasKey(); });
    const bool has = co_await reading;
    if (!self)
        co_return;
    m_settings.setHasAzureKey(has);
    Q_EMIT changed();
}

QList<QPair<QString, QString>> ReadAloudSettingsModel::voiceOptions(const QString &language) const
{
    QList<QPair<QString, QString>> out;
    const std::optional<ReaderVoice> automatic = screenvoices::voice(language, {});
    out.append({automatic ? QStringLiteral("Automatic (") + automatic->title() + QLatin1Char(')')
                          : QStringLiteral("Automatic"),
                QString()});
    for (const ReaderVoice &v : microsoftvoices::voices(language))
        out.append({v.title(), v.id()});
    return out;
}

QString ReadAloudSettingsModel::voiceValue(const QString &language) const
{
    return m_settings.voices().value(language).toString();
}

void ReadAloudSettingsModel::setVoiceValue(const QString &language, const QString &value)
{
    QVariantMap voices = m_settings.voices();
    if (value.isEmpty())
        voices.remove(language);
    else
        voices.insert(language, value);
    m_settings.setVoices(voices);
    Q_EMIT changed();
}

#include "moc_ReadAloudSettingsModel.cpp"
