#pragma once
// The settings page's "Clipboard History" section: the feature's switch,
// Auto-paste, Auto-Enter with its applications and sites, the media bar,
// clearing at quit, the number of items kept, the history key, and the two
// buttons that open the panels (disabled while the history is off). Every
// control writes its AppSettings property at once and follows it. Given an
// icon lookup, Auto-Enter's applications and sites show their icons (an
// application's own, else the site's favicon, else the name's coloured initial).

#include "settings/views/SettingsSection.h"

#include <functional>

class AppIconLookup;
class SiteFavicon;
class AppSettings;
class ClipboardManager;
class HotkeyRecorder;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SettingsRow;

class ClipboardSettingsSection : public SettingsSection {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> showHistoryPanel;
        std::function<void()> showAIPanel;
    };

    ClipboardSettingsSection(AppSettings &settings, ClipboardManager &manager, HotkeyRecorder &recorder,
                             Actions actions, AppIconLookup *icons = nullptr, SiteFavicon *favicons = nullptr,
                             QWidget *parent = nullptr);

    SettingsRow *row(const QString &title) const;
    QComboBox *maxItemsPicker() const { return m_maxItems; }
    QPushButton *openPanelButton() const { return m_openPanel; }
    QPushButton *openAIButton() const { return m_openAI; }
    // The Auto-Enter block's texts, in order (application names, usage lines,
    // "Sites", site names …), empty while Auto-Enter is off.
    QStringList autoEnterTexts() const;
    // Turns an application of the Auto-Enter list on or off as its switch does.
    bool setApplicationEnabled(const QString &appName, bool on);
    // The history's storage problem as the section shows it, or empty.
    QString storageNotice() const;

private:
    void rebuildAutoEnter();
    void sync();

    AppSettings &m_settings;
    ClipboardManager &m_manager;
    AppIconLookup *m_icons;
    SiteFavicon *m_favicons;
    QList<SettingsRow *> m_rows;
    QWidget *m_autoEnter;
    QVBoxLayout *m_autoEnterLayout;
    QComboBox *m_maxItems;
    QPushButton *m_openPanel;
    QPushButton *m_openAI;
    QLabel *m_storageNotice = nullptr;
};
