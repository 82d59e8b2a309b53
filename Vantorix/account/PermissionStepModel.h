#pragma once
// The microphone and paste steps of the onboarding: each reads its permission
// when made, again every second while it is shown, and offers the way to
// grant it. The poll stops when the model goes (the step is left).

#include "account/PrivacyPane.h"

#include "platform/Clock.h"
#include "platform/Permissions.h"

#include <QObject>
#include <functional>

class PermissionStepModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kPollMs = 1000;
    enum class Kind { Microphone, Paste };

    PermissionStepModel(Kind kind, Permissions &permissions, Scheduler &scheduler,
                        std::function<void(PrivacyPane)> showHelp, std::function<void()> onNext,
                        QObject *parent = nullptr);
    ~PermissionStepModel() override;

    Kind kind() const { return m_kind; }
    Permissions::Status status() const { return m_status; }
    bool isTrusted() const { return m_trusted; }
    // The permission is in place: the granted line and Continue.
    bool isGranted() const;

    // Texts of the frame and of the content.
    int number() const { return m_kind == Kind::Microphone ? 1 : 2; }
    QString icon() const;
    QString title() const;
    QString detail() const;
    QString grantedText() const;
    QString explanation() const; // empty unless the microphone is off
    QString primaryTitle() const;
    int primaryWidth() const;
    bool primaryHasReturn() const;
    bool offersNotNow() const { return m_kind == Kind::Paste && !m_trusted; }

    void primaryAction();
    void notNow();
    void requestAccess();
    void refresh();

Q_SIGNALS:
    void changed();

private:
    void armPoll();

    Kind m_kind;
    Permissions &m_permissions;
    Scheduler &m_scheduler;
    std::function<void(PrivacyPane)> m_showHelp;
    std::function<void()> m_onNext;
    Permissions::Status m_status = Permissions::Status::NotDetermined;
    bool m_trusted = false;
    Scheduler::TimerId m_poll = 0;
};
