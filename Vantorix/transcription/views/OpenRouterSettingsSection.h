#pragma once
// The "OpenRouter" group of the settings page: store, test and remove the
// user's own key, switch direct transcription, manage custom models.

#include "transcription/OpenRouterCustomModels.h"
#include "transcription/TranscriptionServices.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

class QNetworkAccessManager;
class TranscriptionModelCatalog;

class OpenRouterSettingsSectionModel : public QObject {
    Q_OBJECT
public:
    // catalog: the view model's model catalogue (selection and reset).
    OpenRouterSettingsSectionModel(const TranscriptionServices &services, QNetworkAccessManager *nam,
                                   TranscriptionModelCatalog *catalog, QObject *parent = nullptr);

    bool enabled() const; // "openRouterDirectTranscriptionEnabled"
    void setEnabled(bool on); // the switch; turning it on runs directToggleChanged
    QString customJSON() const; // "customOpenRouterTranscriptionModels", "[]" when absent
    QList<OpenRouterCustomModels::Entry> customModels() const;

    QString key() const { return m_key; }
    void setKey(const QString &key);
    bool hasKey() const { return m_hasKey; }
    QString message() const { return m_message; }
    bool busy() const { return m_busy; }
    bool addingModel() const { return m_addingModel; }
    void setAddingModel(bool adding);
    // While a take records or is transcribed the whole section is disabled.
    void setTakeActive(bool active);
    bool sectionEnabled() const { return !m_takeActive; }

    QString keyPlaceholder() const;
    QString saveTitle() const;
    bool canSave() const;
    bool canUseSavedKey() const; // "Test Saved Key", "Remove Key", the switch, "Add Model…"

    void refreshHasKey();
    void saveAndEnable();
    void testSavedKey();
    void removeKey();
    void directToggleChanged(bool on);
    void removeCustomModel(const QString &id);
    void selectAddedModel(const OpenRouterCustomModels::Entry &entry);

    QNetworkAccessManager *network() const { return m_nam; }
    const TranscriptionServices &services() const { return m_s; }

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> runSave(QPointer<OpenRouterSettingsSectionModel> self, QString key);
    static QCoro::Task<void> runTest(QPointer<OpenRouterSettingsSectionModel> self);
    void finish(const QString &message);

    TranscriptionServices m_s;
    QNetworkAccessManager *m_nam;
    QPointer<TranscriptionModelCatalog> m_catalog;
    QString m_key;
    bool m_hasKey = false;
    QString m_message;
    bool m_busy = false;
    bool m_addingModel = false;
    bool m_takeActive = false;
};

class OpenRouterSettingsSectionWidget : public QWidget {
    Q_OBJECT
public:
    explicit OpenRouterSettingsSectionWidget(OpenRouterSettingsSectionModel *model, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *) override;

private:
    void refresh();
    OpenRouterSettingsSectionModel *m_model;
    class QLineEdit *m_keyField;
    class QPushButton *m_save;
    class QPushButton *m_test;
    class QPushButton *m_remove;
    class QCheckBox *m_switch;
    class QLabel *m_message;
    class QPushButton *m_addModel;
    class QVBoxLayout *m_rows;
    QWidget *m_sheet = nullptr;
};
