#pragma once
// The record and workflows pages in the program (the dictionary page is
// DictionaryWiring's), and the paste of an earlier text into the field the
// user was last in, which those pages share.

#include "pipeline/TranscriptRouter.h"

#include <QString>

class ContentViewModel;
class DesktopPages;
class DictationPasteController;

namespace wiring {

class RunningDelegate;
struct PageParts;

// Types the text into the field the user was last in, in another application
// (the one remembered before this window came forward), and tells the outcome
// in a toast of the view model.
void pasteIntoLastApplication(DictationPasteController &controller, ContentViewModel &viewModel, const QString &text);

// "Open dictionary", "add to my dictionary" …: the page opens (with the
// selection in front for an addition) and nothing is typed.
void connectDictionaryTriggers(TranscriptRouter::Hooks &router, const RunningDelegate &running);

void addRecordPage(DesktopPages &pages, PageParts &parts);
// The workflows editor, a program of its own whose window the page embeds;
// the account's web data is emptied when it signs out.
void addWorkflowsPage(DesktopPages &pages, PageParts &parts);

} // namespace wiring
