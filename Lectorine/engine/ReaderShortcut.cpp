#include "Lectorine/engine/ReaderShortcut.h"

#include "platform/KeyNames.h"
#include "platform/KeyTable.h"

namespace readershortcut {

QList<ReaderShortcut> all()
{
    return {ReaderShortcut::CommandOptionR, ReaderShortcut::OptionEscape, ReaderShortcut::ControlOptionR,
            ReaderShortcut::Off};
}

QString rawValue(ReaderShortcut shortcut)
{
    switch (shortcut) {
    case ReaderShortcut::CommandOptionR:
        return QStringLiteral("commandOptionR");
    case ReaderShortcut::OptionEscape:
        return QStringLiteral("optionEscape");
    case ReaderShortcut::ControlOptionR:
        return QStringLiteral("controlOptionR");
    case ReaderShortcut::Off:
        break;
    }
    return QStringLiteral("off");
}

std::optional<ReaderShortcut> fromRawValue(const QString &raw)
{
    for (const ReaderShortcut s : all())
        if (rawValue(s) == raw)
            return s;
    return std::nullopt;
}

QString title(ReaderShortcut shortcut)
{
    switch (shortcut) {
    case ReaderShortcut::CommandOptionR:
        return keynames::chord({keynames::super(), keynames::alt(), keytable::label(0x72)});
    case ReaderShortcut::OptionEscape:
        return keynames::chord({keynames::alt(), keytable::label(0xff1b)});
    case ReaderShortcut::ControlOptionR:
        return keynames::chord({keynames::control(), keynames::alt(), keytable::label(0x72)});
    case ReaderShortcut::Off:
        break;
    }
    return QStringLiteral("None");
}

} // namespace readershortcut
