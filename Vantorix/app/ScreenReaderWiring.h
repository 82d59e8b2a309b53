#pragma once
// The read-aloud reader's part in the program: its settings, voices, the
// cloud voice (the public service, or the stand-in given by --local-speech),
// the narrator with the desktop's sound, the reader center with its key and
// bar, the host the center reads for, and the settings page's section.

#include "shell/Feature.h"

#include <QString>

#include <memory>

class AppServices;
class DesktopPages;

namespace wiring {

class ClipboardStoreParts;
struct FeatureContext;
struct PageParts;

class TrayDictation;

std::unique_ptr<Feature> screenReaderFeature(const FeatureContext &context,
                                             std::shared_ptr<ClipboardStoreParts> clipboard);
// The "Reader" page: a PDF read aloud with the program's local voice.
void addReaderPage(DesktopPages &pages, PageParts &parts);
// The cloud voice is asked at <origin> (http on loopback) instead of the public service.
void useLocalSpeech(UserDefaults &defaults, const QString &origin);
// The reader's speech browser is the executable at <path> (empty: the vendor's own, where installed).
void useSpeechBrowser(UserDefaults &defaults, const QString &path);

} // namespace wiring
