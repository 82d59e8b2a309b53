#pragma once
// The compact sign-in panel: made on request with its reason text and the
// caller's signed-in callback; while it is up and not closing, a further
// request only presents it again. A panel still fading out is replaced, and
// its close later leaves the new one in place. While a panel is up, a later
// change of the view model's e-mail to a non-empty one, with an access token
// stored, dismisses it.
//
// A missing factory makes the panel "not available": the request is logged
// and nothing opens. Main thread only.

#include "floatingbar/SignInPanelHandle.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ContentViewModel;
struct VantorixConnectSession;

class CompactSignIn : public QObject {
    Q_OBJECT
public:
    using SignedIn = std::function<void(const VantorixConnectSession &)>;
    using MakePanel = std::function<std::shared_ptr<SignInPanelHandle>(
        const QString &message, SignedIn onSignedIn, std::function<void(SignInPanelHandle *)> onClosed)>;

    CompactSignIn(MakePanel makePanel, std::function<std::optional<QString>()> loadAccessToken,
                  QObject *parent = nullptr);
    ~CompactSignIn() override;

    void setFactory(MakePanel makePanel) { m_makePanel = std::move(makePanel); }

    // Without a view model nothing new opens (a panel that is up is still
    // presented again).
    void show(const QString &message, SignedIn onSignedIn, ContentViewModel *viewModel);
    // Hidden at once and forgotten; the e-mail watch is left in place.
    void takeDown();

    SignInPanelHandle *panel() const { return m_panel.get(); }
    bool isWatching() const { return bool(m_watch); }

private:
    void panelClosed(SignInPanelHandle *closed);

    MakePanel m_makePanel;
    std::function<std::optional<QString>()> m_loadAccessToken;
    std::shared_ptr<SignInPanelHandle> m_panel;
    QList<std::shared_ptr<SignInPanelHandle>> m_closingPanels;
    QMetaObject::Connection m_watch;
};
