#include "platform/desktop/linux/GnomeMotionPreference.h"

#undef signals // GLib's headers use the word
#include <gio/gio.h>

GnomeMotionPreference::~GnomeMotionPreference()
{
    if (m_settings)
        g_object_unref(m_settings);
}

void GnomeMotionPreference::open() const
{
    m_opened = true;
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    if (!source)
        return;
    GSettingsSchema *schema = g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema)
        return;
    const bool hasKey = g_settings_schema_has_key(schema, "enable-animations");
    g_settings_schema_unref(schema);
    if (hasKey)
        m_settings = g_settings_new("org.gnome.desktop.interface");
}

bool GnomeMotionPreference::reduceMotion() const
{
    if (!m_opened)
        open();
    return m_settings && !g_settings_get_boolean(m_settings, "enable-animations");
}
