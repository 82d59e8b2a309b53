#include "shortcuts/ShortcutTitle.h"

QString ShortcutTitle::plainText() const
{
    QString text;
    for (const Run &run : runs)
        text += run.text;
    return text;
}
