#include "app/ListsWiring.h"

#include "app/AccountWiring.h"
#include "app/Pages.h"

#include "pages/ListsClient.h"
#include "pages/ListsPageModel.h"
#include "pages/views/ListsPage.h"

namespace wiring {
namespace {

// The client lasts as long as the window: an answer may come back after the page went.
struct ListsPageParts : QObject {
    ListsPageParts(APIService &api, QObject *owner) : QObject(owner), client(api) {}
    APIListsClient client;
};

} // namespace

void addListsPage(DesktopPages &pages, PageParts &parts)
{
    APIListsClient *client = &(new ListsPageParts(parts.account.api(), &parts.owner))->client;
    AccountShell *account = &parts.account;
    DesktopPage page;
    page.make = [client, account](const PageActions &actions) -> QWidget * {
        auto *model = new ListsPageModel(*client, account->notifications(), actions.goHome);
        auto *view = new ListsPage(*model);
        model->setParent(view);
        return view;
    };
    pages.add(AppTab::Lists, std::move(page));
}

} // namespace wiring
