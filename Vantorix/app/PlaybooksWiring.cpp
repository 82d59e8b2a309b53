#include "app/PlaybooksWiring.h"

#include "app/AccountWiring.h"
#include "app/Pages.h"
#include "app/FeatureContext.h"

#include "playbooks/APIPlaybooksClient.h"
#include "playbooks/PlaybookIconStore.h"
#include "playbooks/PlaybooksPageModel.h"
#include "playbooks/views/PlaybookSymbol.h"
#include "playbooks/views/PlaybooksPage.h"
#include "shell/FeatureList.h"

#include <QPointer>

namespace wiring {
namespace {

// What the page is made over.
struct PlaybooksPageParts : QObject {
    PlaybooksPageParts(AccountShell &account, std::function<QStringList()> keycapLabels)
        : client(account.api()), icons(account.defaults(), &playbooksymbol::isKnown, this),
          model({client,
                 icons,
                 account.clock(),
                 &account.notifications(),
                 [keycapLabels] { return keycapLabels ? keycapLabels().join(QStringLiteral(" + ")) : QString(); },
                 {}},
                this)
    {}
    APIPlaybooksClient client;
    PlaybookIconStore icons;
    PlaybooksPageModel model;
};

// The feature owns the page's model and its icon store, made with the first page.
class Playbooks : public Feature {
public:
    QString name() const override { return QStringLiteral("playbooks"); }
    bool hasSomethingToStop() const override { return false; }

    PlaybooksPageModel &model(AccountShell &account, std::function<QStringList()> keycapLabels)
    {
        if (!m_parts)
            m_parts = std::make_unique<PlaybooksPageParts>(account, std::move(keycapLabels));
        return m_parts->model;
    }

private:
    std::unique_ptr<PlaybooksPageParts> m_parts;
};

} // namespace

std::unique_ptr<Feature> playbooksFeature(const FeatureContext &)
{
    return std::make_unique<Playbooks>();
}

void addPlaybooksPage(DesktopPages &pages, PageParts &parts)
{
    auto *feature = parts.options.features ? parts.options.features->find<Playbooks>() : nullptr;
    if (!feature)
        return;
    QPointer<PlaybooksPageModel> m(&feature->model(parts.account, parts.options.keycapLabels));
    DesktopPage page;
    page.make = [m](const PageActions &) -> QWidget * { return m ? new PlaybooksPage(*m) : nullptr; };
    // The view follows its model; it loads the list each time it comes on screen.
    page.kept = true;
    pages.add(AppTab::Playbooks, std::move(page));
}

} // namespace wiring
