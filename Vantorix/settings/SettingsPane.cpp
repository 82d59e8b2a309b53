#include "settings/SettingsPane.h"

#include "settings/core/SettingsPagesSettings.h"

#include "platform/UserDefaults.h"

#include <array>

namespace settingspane {

namespace {

struct PaneFacts {
    SettingsPane pane;
    const char *raw;
    const char *title;
    const char *symbol;
};

constexpr std::array<PaneFacts, 9> kPaneFacts{{
    {SettingsPane::Shortcuts, "shortcuts", "Shortcuts", "keyboard"},
    {SettingsPane::Language, "language", "Language & translation", "globe"},
    {SettingsPane::Paste, "paste", "Paste & Auto-Enter", "doc.on.clipboard"},
    {SettingsPane::ReadAloud, "readAloud", "Read aloud", "speaker.wave.2"},
    {SettingsPane::Meetings, "meetings", "Meetings", "person.2.wave.2"},
    {SettingsPane::Permissions, "permissions", "Permissions", "hand.raised"},
    {SettingsPane::General, "general", "General", "gearshape"},
    {SettingsPane::Account, "account", "Account", "person.crop.circle"},
    {SettingsPane::Developer, "developer", "Developer", "hammer"},
}};

const PaneFacts &factsOf(SettingsPane pane)
{
    return kPaneFacts[static_cast<std::size_t>(pane)];
}

} // namespace

const QList<SettingsPane> &all()
{
    static const QList<SettingsPane> panes = [] {
        QList<SettingsPane> list;
        for (const PaneFacts &f : kPaneFacts)
            list.append(f.pane);
        return list;
    }();
    return panes;
}

QString rawValue(SettingsPane pane)
{
    return QString::fromLatin1(factsOf(pane).raw);
}

std::optional<SettingsPane> fromRawValue(const QString &text)
{
    for (const PaneFacts &f : kPaneFacts)
        if (text == QLatin1String(f.raw))
            return f.pane;
    return std::nullopt;
}

QString title(SettingsPane pane)
{
    return QString::fromUtf8(factsOf(pane).title);
}

QString baseSymbol(SettingsPane pane)
{
    return QString::fromLatin1(factsOf(pane).symbol);
}

QString listSymbol(SettingsPane pane)
{
    if (pane == SettingsPane::Language)
        return baseSymbol(pane);
    return baseSymbol(pane) + QStringLiteral(".fill");
}

SettingsPane stored(const UserDefaults &defaults)
{
    return fromRawValue(settings::read(defaults, settingspagessettings::kSettingsPane))
        .value_or(SettingsPane::Shortcuts);
}

void store(UserDefaults &defaults, SettingsPane pane)
{
    settings::write(defaults, settingspagessettings::kSettingsPane, rawValue(pane));
}

} // namespace settingspane
