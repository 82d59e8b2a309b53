// GIO's headers name a struct member "signals", which Qt defines as a macro.
#ifdef signals
#undef signals
#endif
#include <gio/gdesktopappinfo.h>

#include "platform/linux/GObjectLibrary.h"
#include "platform/linux/GioLibrary.h"

#include "platform/linux/LinuxPrivacySettings.h"

LinuxPrivacySettings::LinuxPrivacySettings() = default;

QStringList LinuxPrivacySettings::candidateEntries()
{
    return {QStringLiteral("org.gnome.Settings.desktop"),  QStringLiteral("gnome-control-center.desktop"),
            QStringLiteral("systemsettings.desktop"),      QStringLiteral("xfce-settings-manager.desktop"),
            QStringLiteral("mate-control-center.desktop"), QStringLiteral("lxqt-config.desktop")};
}

bool LinuxPrivacySettings::openPane(const QString &)
{
    // No pane addresses on Linux: the settings program opens at its start page.
    return launchFirstInstalled();
}

bool LinuxPrivacySettings::openSettingsApplication()
{
    return launchFirstInstalled();
}

bool LinuxPrivacySettings::launchFirstInstalled()
{
    if (!giolibrary::loaded())
        return false;
    for (const QString &id : candidateEntries()) {
        GDesktopAppInfo *info = giolibrary::functions().g_desktop_app_info_new(id.toUtf8().constData());
        if (!info)
            continue;
        GError *error = nullptr;
        const gboolean ok = giolibrary::functions().g_app_info_launch(G_APP_INFO(info), nullptr, nullptr, &error);
        if (error)
            g_error_free(error);
        gobjectlibrary::functions().g_object_unref(info);
        if (ok)
            return true;
    }
    return false;
}
