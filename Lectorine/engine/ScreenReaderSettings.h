#pragma once
// Every choice of the read-aloud reader, observable and written through to
// the settings suite the moment it is set (also when it equals the old
// value). Values are read once, when the object is made; loading never
// writes a key back. hasAzureKey mirrors the secret store and is never
// stored: the owner refreshes it after saving or removing the key.

#include "Lectorine/engine/ReaderShortcut.h"

#include <QObject>
#include <QVariantMap>

class UserDefaults;

class ScreenReaderSettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool showsButton READ showsButton WRITE setShowsButton NOTIFY showsButtonChanged)
    Q_PROPERTY(QVariantMap voices READ voices WRITE setVoices NOTIFY voicesChanged)
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY speedChanged)
    Q_PROPERTY(bool barAtTop READ barAtTop WRITE setBarAtTop NOTIFY barAtTopChanged)
    Q_PROPERTY(bool autoScroll READ autoScroll WRITE setAutoScroll NOTIFY autoScrollChanged)
    Q_PROPERTY(bool offersArticles READ offersArticles WRITE setOffersArticles NOTIFY offersArticlesChanged)
    Q_PROPERTY(QString azureRegion READ azureRegion WRITE setAzureRegion NOTIFY azureRegionChanged)
    Q_PROPERTY(bool hasAzureKey READ hasAzureKey WRITE setHasAzureKey NOTIFY hasAzureKeyChanged)
public:
    explicit ScreenReaderSettings(UserDefaults &defaults, QObject *parent = nullptr);

    bool enabled() const { return m_enabled; }
    bool showsButton() const { return m_showsButton; }
    ReaderShortcut shortcut() const { return m_shortcut; }
    QVariantMap voices() const { return m_voices; }
    double speed() const { return m_speed; }
    bool barAtTop() const { return m_barAtTop; }
    bool autoScroll() const { return m_autoScroll; }
    bool offersArticles() const { return m_offersArticles; }
    QString azureRegion() const { return m_azureRegion; }
    bool hasAzureKey() const { return m_hasAzureKey; }

    void setEnabled(bool v);
    void setShowsButton(bool v);
    void setShortcut(ReaderShortcut v);
    void setVoices(const QVariantMap &v);
    // Written as assigned; a stored speed is clamped only when it is read.
    void setSpeed(double v);
    void setBarAtTop(bool v);
    void setAutoScroll(bool v);
    void setOffersArticles(bool v);
    // Written exactly as typed, untrimmed.
    void setAzureRegion(const QString &v);
    void setHasAzureKey(bool v);

    // The host's default for "enabled" where nothing valid is stored, then
    // assigned (and so written).
    void registerEnabledDefault(bool enabledByDefault);

Q_SIGNALS:
    void enabledChanged(bool enabled);
    void showsButtonChanged(bool shows);
    void shortcutChanged(ReaderShortcut shortcut);
    void voicesChanged(const QVariantMap &voices);
    void speedChanged(double speed);
    void barAtTopChanged(bool atTop);
    void autoScrollChanged(bool on);
    void offersArticlesChanged(bool on);
    void azureRegionChanged(const QString &region);
    void hasAzureKeyChanged(bool has);

private:
    UserDefaults &m_defaults;
    bool m_enabled = false;
    bool m_showsButton = true;
    ReaderShortcut m_shortcut = ReaderShortcut::CommandOptionR;
    QVariantMap m_voices;
    double m_speed = 1.0;
    bool m_barAtTop = true;
    bool m_autoScroll = true;
    bool m_offersArticles = true;
    QString m_azureRegion;
    bool m_hasAzureKey = false;
};
