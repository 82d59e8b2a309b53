#include "app/DictionaryWiring.h"

#include "app/Pages.h"

#include "pages/DictionaryPageModel.h"
#include "pages/DictionaryRequest.h"
#include "pages/views/DictionaryPage.h"

#include <QPointer>
#include <memory>

namespace wiring {

void addDictionaryPage(DesktopPages &pages, PageParts &parts)
{
    // Home is the window's: the page's own action reaches it once the page is made.
    auto home = std::make_shared<std::function<void()>>();
    auto *model = new DictionaryPageModel(
        parts.dictionary, parts.suggestions,
        [home] {
            if (*home)
                (*home)();
        },
        &parts.owner);
    QPointer<DictionaryPageModel> m(model);
    DesktopPage page;
    page.make = [m, home](const PageActions &actions) -> QWidget * {
        *home = actions.goHome;
        return m ? new DictionaryPage(*m) : nullptr;
    };
    page.open = [m](const PageRequest &request) {
        if (const auto *r = request.as<DictionaryRequest>(); r && m)
            m->open(*r);
    };
    // The view follows its model, so one view serves every showing of the tab.
    page.kept = true;
    pages.add(AppTab::Dictionary, std::move(page));
}

} // namespace wiring
