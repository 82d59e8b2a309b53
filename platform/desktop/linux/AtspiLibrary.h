#pragma once
// The accessibility library (libatspi), opened by its name at its first use
// instead of linked to the program: every call into it runs on the
// accessibility worker's thread, so the library is loaded there, beside the
// launch, not before `main`. The functions this program calls are resolved
// into one table the first time it is asked for, from any thread. When it
// cannot be loaded, `loaded` is false and `error` says why: the accessibility
// layer then reads no other application, and says so.

#undef signals // GLib's headers use the word
#include <atspi/atspi.h>

#include <QString>

#define VANTORIX_ATSPI_FUNCTIONS(X)                                                                                    \
    X(atspi_accessible_get_accessible_id)                                                                              \
    X(atspi_accessible_get_action_iface)                                                                               \
    X(atspi_accessible_get_attributes)                                                                                 \
    X(atspi_accessible_get_child_at_index)                                                                             \
    X(atspi_accessible_get_child_count)                                                                                \
    X(atspi_accessible_get_collection_iface)                                                                           \
    X(atspi_accessible_get_component_iface)                                                                            \
    X(atspi_accessible_get_description)                                                                                \
    X(atspi_accessible_get_document_iface)                                                                             \
    X(atspi_accessible_get_hypertext_iface)                                                                            \
    X(atspi_accessible_get_localized_role_name)                                                                        \
    X(atspi_accessible_get_name)                                                                                       \
    X(atspi_accessible_get_parent)                                                                                     \
    X(atspi_accessible_get_process_id)                                                                                 \
    X(atspi_accessible_get_role)                                                                                       \
    X(atspi_accessible_get_state_set)                                                                                  \
    X(atspi_accessible_get_text_iface)                                                                                 \
    X(atspi_accessible_get_toolkit_name)                                                                               \
    X(atspi_accessible_set_cache_mask)                                                                                 \
    X(atspi_action_get_action_name)                                                                                    \
    X(atspi_action_get_n_actions)                                                                                      \
    X(atspi_collection_get_matches)                                                                                    \
    X(atspi_component_grab_focus)                                                                                      \
    X(atspi_document_get_document_attribute_value)                                                                     \
    X(atspi_event_get_type)                                                                                            \
    X(atspi_event_listener_deregister)                                                                                 \
    X(atspi_event_listener_new)                                                                                        \
    X(atspi_event_listener_register)                                                                                   \
    X(atspi_get_a11y_bus)                                                                                              \
    X(atspi_get_desktop)                                                                                               \
    X(atspi_hyperlink_get_object)                                                                                      \
    X(atspi_hypertext_get_link)                                                                                        \
    X(atspi_hypertext_get_link_index)                                                                                  \
    X(atspi_init)                                                                                                      \
    X(atspi_match_rule_new)                                                                                            \
    X(atspi_object_get_type)                                                                                           \
    X(atspi_role_get_name)                                                                                             \
    X(atspi_set_main_context)                                                                                          \
    X(atspi_set_timeout)                                                                                               \
    X(atspi_state_set_contains)                                                                                        \
    X(atspi_text_get_character_count)                                                                                  \
    X(atspi_text_get_n_selections)                                                                                     \
    X(atspi_text_get_range_extents)                                                                                    \
    X(atspi_text_get_selection)                                                                                        \
    X(atspi_text_get_text)                                                                                             \
    X(atspi_text_scroll_substring_to)                                                                                  \
    X(atspi_text_set_caret_offset)                                                                                     \
    X(atspi_text_set_selection)

namespace atspilibrary {

struct Functions {
#define VANTORIX_ATSPI_MEMBER(name) decltype(&::name) name = nullptr;
    VANTORIX_ATSPI_FUNCTIONS(VANTORIX_ATSPI_MEMBER)
#undef VANTORIX_ATSPI_MEMBER
    bool loaded = false;
    // Why it is not loaded, in the user's words ("the accessibility library could not be loaded:
    // …"); empty when it is.
    QString error;
};

// The library's functions, loaded at the first call (any thread).
const Functions &functions();
// One load of the library from `soname`, kept by nobody: tests point it at a
// file that is not there.
Functions load(const char *soname);

} // namespace atspilibrary
