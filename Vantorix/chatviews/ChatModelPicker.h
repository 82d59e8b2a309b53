#pragma once
// One chat view's model picker: its list and selection (chatmodels), the
// fetch of the service's list and when it runs. The chat page fetches at
// every showing and takes the service's default; the employee chat fetches
// only when shown with nothing selected, starts from the employee's model and
// follows the employee shown without fetching again. A failed fetch is
// logged (verbose only) and shows the user nothing.

#include "chatviews/ChatModelList.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

class ChatModelPicker : public QObject {
    Q_OBJECT
public:
    enum class Kind { Page, Employee };
    // The body of GET /vantorix/models whatever its status; none for a
    // transport failure or an address that may not be asked (why in the text).
    struct FetchResult {
        std::optional<QByteArray> body;
        QString error;
    };
    using Fetch = std::function<QCoro::Task<FetchResult>()>;

    ChatModelPicker(Kind kind, Fetch fetch, QObject *parent = nullptr);

    const chatmodels::ModelChoice &choice() const { return m_choice; }
    // The entries the picker lists: the on-device one only while it can run here.
    chatmodels::ModelList shownModels() const;
    QString selected() const { return m_choice.selected; }
    void setSelected(const QString &code);
    void setOnDeviceOffered(bool offered);

    // The view came on screen showing an employee with this model (the
    // employee chat; the page passes nothing).
    void viewShown(const QString &employeeModel = {});
    // The employee chat shows another employee.
    void employeeChanged(const QString &employeeModel);
    // Fetches and applies the list at once (the view's rule for when is viewShown's).
    QCoro::Task<> fetch();

Q_SIGNALS:
    void changed();

private:
    void apply(const chatmodels::ModelChoice &choice);

    Kind m_kind;
    Fetch m_fetch;
    chatmodels::ModelChoice m_choice;
    bool m_onDeviceOffered = true;
};
