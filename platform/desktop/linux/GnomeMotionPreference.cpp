#include "platform/desktop/linux/GnomeMotionPreference.h"

#include "platform/linux/GObjectLibrary.h"
#include "platform/linux/GioLibrary.h"

#undef signals // GLib's headers use the word
#include <gio/gio.h>

GnomeMotionPreference::~GnomeMotionPreference()
{
    if (m_settings)
        gobjectlibrary::functions().g_object_unref(m_settings);
}

void GnomeMotionPreference::open() const
{
    m_opened = true;
    if (!giolibrary::loaded())
        return;
    GSettingsSchemaSource *source = giolibrary::functions().g_settings_schema_source_get_default();
    if (!source)
        return;
    GSettingsSchema *schema = giolibrary::functions().g_settings_schema_source_lookup(
        source, "org.gnome.desktop.interface", TRUE);
    if (!schema)
        return;
    const bool hasKey = giolibrary::functions().g_settings_schema_has_key(schema, "enable-animations");
    giolibrary::functions().g_settings_schema_unref(schema);
    if (hasKey)
        m_settings = giolibrary::functions().g_settings_new("org.gnome.desktop.interface");
}

bool GnomeMotionPreference::reduceMotion() const
{
    if (!m_opened)
        open();
    return m_settings && !giolibrary::functions().g_settings_get_boolean(m_settings, "enable-animations");
}
