#include "floatingbar/CompactSignIn.h"

#include "foundation/FileLog.h"
#include "pipeline/ContentViewModel.h"

#include <QPointer>
#include <QTimer>

CompactSignIn::CompactSignIn(MakePanel makePanel, std::function<std::optional<QString>()> loadAccessToken,
                             QObject *parent)
    : QObject(parent), m_makePanel(std::move(makePanel)), m_loadAccessToken(std::move(loadAccessToken))
{}

CompactSignIn::~CompactSignIn()
{
    QObject::disconnect(m_watch);
}

void CompactSignIn::show(const QString &message, SignedIn onSignedIn, ContentViewModel *viewModel)
{
    if (m_panel && !m_panel->isClosing()) {
        m_panel->present();
        return;
    }
    if (!viewModel)
        return;
    if (!m_makePanel) {
        verboseLog(QStringLiteral("[CompactSignIn] The sign-in panel is not available"));
        return;
    }
    if (m_panel)
        m_closingPanels.append(m_panel); // still fading out; replaced
    QPointer<CompactSignIn> self(this);
    auto panel = m_makePanel(message, std::move(onSignedIn), [self](SignInPanelHandle *closed) {
        if (self)
            self->panelClosed(closed);
    });
    if (!panel)
        return;
    m_panel = panel;
    QObject::disconnect(m_watch);
    m_watch = connect(
        viewModel, &ContentViewModel::userEmailChanged, this,
        [this, viewModel] {
            if (viewModel->userEmail().isEmpty())
                return;
            const auto token = m_loadAccessToken ? m_loadAccessToken() : std::nullopt;
            if (token && !token->isEmpty() && m_panel)
                m_panel->dismiss();
        },
        Qt::QueuedConnection);
    panel->present();
    verboseLog(QStringLiteral("[CompactSignIn] Showing the compact sign-in: %1").arg(message));
}

void CompactSignIn::panelClosed(SignInPanelHandle *closed)
{
    std::shared_ptr<SignInPanelHandle> keep;
    for (int i = 0; i < m_closingPanels.size(); ++i)
        if (m_closingPanels[i].get() == closed)
            keep = m_closingPanels.takeAt(i);
    if (m_panel.get() == closed) {
        keep = std::move(m_panel);
        QObject::disconnect(m_watch);
        m_watch = {};
    }
    // The handle goes once its own close call has returned.
    if (keep)
        QTimer::singleShot(0, this, [keep] {});
}

void CompactSignIn::takeDown()
{
    if (!m_panel)
        return;
    m_panel->orderOut();
    m_panel.reset();
}

#include "moc_CompactSignIn.cpp"
