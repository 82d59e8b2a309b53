#pragma once
// The popover's content: a sign-in prompt for a signed-out user; otherwise the
// header (product and dictation key, or "Listening" during a take), the
// Accessibility banner, the last dictation, the quick settings and the footer.
// It follows the view model's published changes.

#include <QPointer>
#include <QWidget>
#include <functional>

class ContentViewModel;
class FooterView;
class LastDictationRow;
class QuickSettingsView;
class Scheduler;
class UserDefaults;

class MenuBarView : public QWidget {
    Q_OBJECT
public:
    MenuBarView(ContentViewModel *viewModel, std::function<void()> onOpenDesktopWindow, QWidget *parent = nullptr);

    // Collaborators; set before the first rebuild().
    std::function<bool()> isSignedIn;
    std::function<void()> openAccessibilityHelp;
    QString versionString = QStringLiteral("1.0.0");
    Scheduler *scheduler = nullptr;
    UserDefaults *defaults = nullptr;
    std::function<void(QuickSettingsView *)> configureQuickSettings;

    void rebuild();
    bool showsSignedIn() const { return m_signedIn; }
    bool showsAccessibilityBanner() const { return m_banner; }
    bool showsListening() const { return m_listening; }
    LastDictationRow *lastDictationRow() const { return m_lastDictation; }
    QuickSettingsView *quickSettings() const { return m_quick; }
    FooterView *footer() const { return m_footer; }
    QWidget *signInButton() const { return m_signIn; }

Q_SIGNALS:
    // The footer's quit button was clicked.
    void quitRequested();

private:
    void refreshValues();
    void finishRebuild();
    QString structureKey() const;

    QPointer<ContentViewModel> m_vm;
    std::function<void()> m_onOpenDesktopWindow;
    QWidget *m_content = nullptr;
    QString m_structure;
    bool m_signedIn = false;
    bool m_banner = false;
    bool m_listening = false;
    LastDictationRow *m_lastDictation = nullptr;
    QuickSettingsView *m_quick = nullptr;
    FooterView *m_footer = nullptr;
    QWidget *m_signIn = nullptr;
};
