// The text recognition module's entry, which ModuleTextRecognizer resolves
// when the program first reads text off the screen.

#include "platform/desktop/linux/ModuleTextRecognizer.h"
#include "platform/desktop/linux/TesseractRecognizer.h"

extern "C" __attribute__((visibility("default"))) TextRecognizer *vantorix_make_text_recognizer()
{
    return new TesseractRecognizer;
}
