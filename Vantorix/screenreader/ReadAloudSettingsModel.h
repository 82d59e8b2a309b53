#pragma once
// The decisions of the settings page's read-aloud section: the voice rows'
// options and choices, and the cloud voice key form (check, save, remove),
// with the key store reached off the GUI thread.

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPair>
#include <QString>
#include <QThreadPool>

#include <functional>

class AzureKeyStore;
class ScreenReaderSettings;

class ReadAloudSettingsModel : public QObject {
    Q_OBJECT
public:
    using KeyCheck = std::function<QCoro::Task<void>(QString key, QString region)>;

    ReadAloudSettingsModel(ScreenReaderSettings &settings, AzureKeyStore &keys, KeyCheck check,
                           QObject *parent = nullptr);

    // The Key field; a rejected key stays here.
    QString azureKey() const { return m_azureKey; }
    void setAzureKey(const QString &key);
    QString azureMessage() const { return m_azureMessage; }
    bool checkingKey() const { return m_checking; }
    bool canSave() const;
    QString saveTitle() const;
    QString savedKeyText() const;

    QCoro::Task<void> saveAzureKey();
    QCoro::Task<void> removeAzureKey();
    // Reads whether a key is saved (off the GUI thread) into the settings.
    QCoro::Task<void> refreshAzureKey();

    // What can read here, asked when the section shows the voice in use.
    struct Voices {
        std::function<bool()> browserInstalled; // the browser voices
        std::function<QString()> localVoice; // the local voice's name; empty: none
    };
    void setVoices(Voices voices) { m_voices = std::move(voices); }
    // The voice a reading uses now, in the reader's order: the browser's
    // voices, the cloud voice with a saved key, the local voice.
    QString voiceInUse() const;

    // (label, value): "Automatic (…)" with "", then each voice with its id.
    QList<QPair<QString, QString>> voiceOptions(const QString &language) const;
    QString voiceValue(const QString &language) const;
    void setVoiceValue(const QString &language, const QString &value);

Q_SIGNALS:
    void changed();

private:
    ScreenReaderSettings &m_settings;
    AzureKeyStore &m_keys;
    KeyCheck m_check;
    Voices m_voices;
    QString m_azureKey;
    QString m_azureMessage;
    bool m_checking = false;
    // The key store's workers (they read m_keys); the model waits for them
    // when it goes, so none outlives the store it reads. Last, so it goes first.
    QThreadPool m_workers;
};
