#include "app/DictionaryWiring.h"

#include "app/AccountWiring.h"
#include "app/AppServices.h"
#include "app/Pages.h"

#include "foundation/FoundationSettings.h"

#include "pages/DictionaryPageModel.h"
#include "pages/DictionaryRequest.h"
#include "pages/views/DictionaryPage.h"

#include <QPointer>
#include <optional>

namespace wiring {

void addDictionaryPage(DesktopPages &pages, PageParts &parts)
{
    // The account's hint on the empty page: the identifier's first characters
    // and whether a sign-in token is stored.
    DictionaryPageModel::Sources sources;
    UserDefaults *defaults = &parts.account.defaults();
    AppServices *app = &parts.account.app();
    sources.connectedUserId = [defaults] { return settings::read(*defaults, foundationsettings::kConnectedUserId); };
    sources.tokenStored = [app] {
        const std::optional<QString> token = app->credentials().loadAccessToken();
        return token && !token->isEmpty();
    };
    auto *model = new DictionaryPageModel(parts.dictionary, parts.suggestions, std::move(sources), &parts.owner);
    QPointer<DictionaryPageModel> m(model);
    DesktopPage page;
    // Made once and kept: each later showing begins a visit, so the composer,
    // the edit form and the unfolded suggestions start afresh and a waiting
    // request is taken; the search is the model's and stays.
    page.make = [m](const PageActions &) -> QWidget * { return m ? new DictionaryPage(*m) : nullptr; };
    page.open = [m](const PageRequest &request) {
        if (const auto *r = request.as<DictionaryRequest>(); r && m)
            m->open(*r);
    };
    page.kept = true;
    page.shownAgain = [m] {
        if (m)
            m->beginVisit();
    };
    pages.add(AppTab::Dictionary, std::move(page));
}

} // namespace wiring
