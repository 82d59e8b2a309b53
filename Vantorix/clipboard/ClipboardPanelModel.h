#pragma once
// The history panel's decisions: its rows (the history filtered by the
// search text, live), the keyboard selection, its keys (Up and Down with
// wrap-around, Return, Escape, Ctrl and a digit for the first ten rows), the
// paste of an entry, deleting, the empty state, and the switch to Ask AI.
// Made anew each time the panel is shown; the view only paints it.
//
// Picking an entry pauses the clipboard poller, puts the entry on the
// clipboard (counted as a paste, moved to the top) and then, on a later turn
// of the event loop, asks the coordinator to paste it.

#include "Holdwell/store/FilteredClipboardItems.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include <QAbstractListModel>
#include <QString>
#include <functional>

class ClipboardManager;
class RowHover;
class Scheduler;

class ClipboardPanelModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
public:
    static const QString kSearchPlaceholder;

    struct Actions {
        std::function<void()> pausePolling;
        // The coordinator's paste; empty: picking an entry only closes the panel.
        std::function<void()> paste;
        std::function<void()> hide; // the panel's window goes
        std::function<void(const QString &prompt)> submitAIPrompt;
        std::function<void()> switchToAI;
        std::function<void()> openSettings;
    };

    struct EmptyState {
        QString symbol; // "clipboard" or "search"
        QString title;
        QString hint;
    };

    ClipboardPanelModel(ClipboardManager &manager, Scheduler &scheduler, Actions actions, QObject *parent = nullptr);
    ~ClipboardPanelModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    ClipboardManager &manager() const { return m_manager; }
    const FilteredClipboardItems &items() const { return m_items; }
    // May point past the end of the list after it shrank.
    int selectedIndex() const { return m_selected; }
    RowHover &hover() const { return *m_hover; }
    QString searchText() const;
    void setSearchText(const QString &text);
    EmptyState emptyState() const;
    // "v" and the version, "v1.0" without one.
    static QString versionText(const QString &shortVersion);

    // The panel came on screen: empty search, first row selected.
    void appear();
    // A key pressed while the panel is shown; true when the panel took it
    // (Ctrl and a digit are taken whether or not a row has that number).
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void moveSelection(int step);
    void pasteSelection();
    void pasteItem(const ClipboardItem &item);
    void deleteItem(const ClipboardItem &item);
    // Hides the preview, clears the search, selects the first row, hides the window.
    void closePanel();
    // The search text (trimmed) becomes the question, else the panel just switches.
    void switchToAI();
    void openSettings();
    void clearHistory();

Q_SIGNALS:
    void selectedIndexChanged();
    // The preview of a row, beside the panel's right edge, or none.
    void previewWanted(const ClipboardItem &item);
    void previewDismissed();

private:
    void setSelected(int index);
    void reload();

    ClipboardManager &m_manager;
    Actions m_actions;
    FilteredClipboardItems m_items;
    int m_selected = 0;
    RowHover *m_hover;
};
