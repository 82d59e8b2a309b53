#pragma once
// The Home page's widget: the greeting with the dictation keys' hint and
// Refresh, the today and tip cards side by side, the time-request banner,
// "Your keys" with the key editor, and "Recent" (placeholders, the first
// sentence prompt, or the four latest dictations with copy and paste).

#include "home/TranscriptionHistoryItem.h"
#include "home/views/TipCard.h"

#include <QWidget>
#include <functional>
#include <optional>

class AppIconLookup;
class DesktopListCard;
class HeaderIconButton;
class HomePageModel;
class HistoryRow;
class QLabel;
class QVBoxLayout;
class SiteFavicon;
class TipCardModel;
class TodayCard;
class TodayCardModel;
class VoiceHotkeyStore;

class HomePage : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        HomePageModel &model;
        TodayCardModel &today;
        TipCardModel &tip;
        TipCard::CoachFactory makeCoach;
        AppIconLookup &icons;
        SiteFavicon *favicons = nullptr;
        // The keys shown and edited (none: no keys card).
        VoiceHotkeyStore *hotkeys = nullptr;
        // The banner of a pending time request (none: no banner).
        std::function<QWidget *(QWidget *parent)> makeBanner;
        std::function<void()> openShortcuts;
        std::function<void()> openHistory;
    };

    explicit HomePage(Parts parts, QWidget *parent = nullptr);

    QLabel *greetingLabel() const { return m_greeting; }
    HeaderIconButton *refreshButton() const { return m_refresh; }
    DesktopListCard *recentCard() const { return m_recent; }
    QList<HistoryRow *> recentRows() const;
    TodayCard *todayCard() const { return m_todayCard; }
    TipCard *tipCard() const { return m_tipCard; }

private:
    void rebuildRecent();
    void rebuildKeys();
    QWidget *sectionHeader(const QString &title, const QString &link, std::function<void()> open);

    Parts m_p;
    QLabel *m_greeting;
    HeaderIconButton *m_refresh;
    TodayCard *m_todayCard;
    TipCard *m_tipCard;
    DesktopListCard *m_keys = nullptr;
    DesktopListCard *m_recent;
    std::optional<int> m_editing; // the target being edited, as an int
};
