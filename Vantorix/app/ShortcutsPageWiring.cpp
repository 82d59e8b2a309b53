#include "app/ShortcutsPageWiring.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/AgentWiring.h"
#include "app/Pages.h"
#include "app/ServiceWiring.h"
#include "app/TrayWiring.h"
#include "app/FeatureContext.h"

#include "agent/core/AgentModeController.h"
#include "shell/FeatureList.h"
#include "shortcuts/APIShortcutsClient.h"
#include "shortcuts/ShortcutsPageModel.h"
#include "shortcuts/views/ShortcutsPage.h"
#include "voicecommands/core/VoiceShortcutList.h"

#include "platform/SystemControl.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace wiring {
namespace {

// The page's model and what it is made over; made when the page is first made.
struct ShortcutsPageParts {
    ShortcutsPageParts(AccountShell &account, VoiceShortcutList &store, AgentModeController *agent)
        : client(account.api()), model({client,
                                        store,
                                        account.defaults(),
                                        account.scheduler(),
                                        [agent] { return agent && agent->isActive(); },
                                        [agent] {
                                            if (agent)
                                                agent->deactivate();
                                        },
                                        {}})
    {}
    APIShortcutsClient client;
    ShortcutsPageModel model;
};

class ShortcutsPageFeature : public Feature {
public:
    ShortcutsPageFeature(TrayDictation &dictation, AgentModeController &agentMode)
        : m_dictation(dictation), m_agentMode(agentMode)
    {}
    QString name() const override { return QStringLiteral("voice shortcuts page"); }
    bool hasSomethingToStop() const override { return false; }

    // The model, made at the first page over the running pipeline's shortcut list.
    ShortcutsPageModel *model(AccountShell &account)
    {
        if (!m_parts) {
            DictationShell *shell = m_dictation.shell();
            if (!shell || !shell->voiceShortcuts)
                return nullptr;
            m_parts = std::make_unique<ShortcutsPageParts>(account, *shell->voiceShortcuts, &m_agentMode);
        }
        return &m_parts->model;
    }

private:
    TrayDictation &m_dictation;
    AgentModeController &m_agentMode;
    std::unique_ptr<ShortcutsPageParts> m_parts;
};

// "Browse…": a desktop entry file, from the user's own applications folder.
QString chooseDesktopEntry()
{
    QFileDialog dialog(nullptr, QStringLiteral("Pick an application"),
                       QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/applications"),
                       QStringLiteral("Applications (*.desktop)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

std::unique_ptr<Feature> shortcutsPageFeature(const FeatureContext &context)
{
    return std::make_unique<ShortcutsPageFeature>(context.dictation, context.services.voiceAgent().controller());
}

void addShortcutsPage(DesktopPages &pages, PageParts &parts)
{
    auto *feature = parts.options.features ? parts.options.features->find<ShortcutsPageFeature>() : nullptr;
    ShortcutsPageModel *model = feature ? feature->model(parts.account) : nullptr;
    if (!model)
        return;
    QPointer<ShortcutsPageModel> m(model);
    SystemControl *system = &parts.account.app().systemControl();
    DesktopPage page;
    page.make = [m, system](const PageActions &) -> QWidget * {
        return m ? new ShortcutsPage(*m, {*system, &chooseDesktopEntry}) : nullptr;
    };
    // The view follows its model; it loads the list and the catalogue each time it comes on screen.
    page.kept = true;
    pages.add(AppTab::Commands, std::move(page));
}

} // namespace wiring
