#pragma once
// The sheet in which the user adds an OpenRouter transcription model by its id:
// the id is checked against OpenRouter's list with the saved key, saved among
// the custom models, direct transcription is switched on and the model chosen.

#include "transcription/OpenRouterCustomModels.h"
#include "transcription/TranscriptionServices.h"

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

#include <QCoroTask>

class QNetworkAccessManager;

class AddOpenRouterModel : public QObject {
    Q_OBJECT
public:
    using OnAdd = std::function<void(const OpenRouterCustomModels::Entry &)>;
    // onClose: when given, called instead of closing the sheet itself.
    AddOpenRouterModel(const TranscriptionServices &services, QNetworkAccessManager *nam, OnAdd onAdd,
                       std::function<void()> onClose = {}, QObject *parent = nullptr);

    const TranscriptionServices &services() const { return m_s; }
    QString modelID() const { return m_modelID; }
    void setModelID(const QString &id);
    QString errorMessage() const { return m_errorMessage; }
    bool checking() const { return m_checking; }
    bool canSubmit() const;
    QString submitTitle() const;

    void submit(); // "Add & Select"
    void cancel(); // "Cancel"
    void sheetHidden(); // the sheet left the screen

Q_SIGNALS:
    void changed();
    void dismissRequested();

private:
    static QCoro::Task<void> runCheck(QPointer<AddOpenRouterModel> self, quint64 generation, QString id);
    void close();

    TranscriptionServices m_s;
    QNetworkAccessManager *m_nam;
    OnAdd m_onAdd;
    std::function<void()> m_onClose;
    QString m_modelID;
    QString m_errorMessage;
    bool m_checking = false;
    quint64 m_generation = 0; // a cancelled check finds its generation outdated
};

class AddOpenRouterModelWidget : public QWidget {
    Q_OBJECT
public:
    explicit AddOpenRouterModelWidget(AddOpenRouterModel *model, QWidget *parent = nullptr);

    // Shows a new sheet over its own model; the sheet deletes itself (and the
    // model) when it closes.
    static AddOpenRouterModelWidget *present(const TranscriptionServices &services, QNetworkAccessManager *nam,
                                             AddOpenRouterModel::OnAdd onAdd);

protected:
    void hideEvent(QHideEvent *) override;

private:
    void refresh();
    AddOpenRouterModel *m_model;
    class QLineEdit *m_field;
    class QLabel *m_error;
    class QPushButton *m_add;
};
