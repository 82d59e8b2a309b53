#include "app/PlaybooksWiring.h"

#include "app/AccountWiring.h"
#include "app/Pages.h"

#include "playbooks/APIPlaybooksClient.h"
#include "playbooks/PlaybookIconStore.h"
#include "playbooks/PlaybooksPageModel.h"
#include "playbooks/views/PlaybookSymbol.h"
#include "playbooks/views/PlaybooksPage.h"

#include <QPointer>

namespace wiring {
namespace {

class Playbooks : public Feature {
public:
    QString name() const override { return QStringLiteral("playbooks"); }
    bool hasSomethingToStop() const override { return false; }
};

// What the page is made over, kept with the window.
struct PlaybooksPageParts : QObject {
    PlaybooksPageParts(AccountShell &account, std::function<QStringList()> keycapLabels, QObject *owner)
        : QObject(owner), client(account.api()), icons(account.defaults(), &playbooksymbol::isKnown, this),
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

} // namespace

std::unique_ptr<Feature> playbooksFeature()
{
    return std::make_unique<Playbooks>();
}

void addPlaybooksPage(DesktopPages &pages, PageParts &parts)
{
    auto *kept = new PlaybooksPageParts(parts.account, parts.options.keycapLabels, &parts.owner);
    QPointer<PlaybooksPageModel> m(&kept->model);
    DesktopPage page;
    page.make = [m](const PageActions &) -> QWidget * { return m ? new PlaybooksPage(*m) : nullptr; };
    // The view follows its model; it loads the list each time it comes on screen.
    page.kept = true;
    pages.add(AppTab::Playbooks, std::move(page));
}

} // namespace wiring
