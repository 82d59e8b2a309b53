#pragma once
// The popover's settings block: the model tiers, the dictation languages,
// translation and its target, the chat key, and the floating bar's design.

#include <QPointer>
#include <QWidget>
#include <functional>

class ContentViewModel;
class ModelTierPicker;
class MenuLanguagesRow;
class MenuPickerRow;
class QCheckBox;
class QLabel;
class QPushButton;
class UserDefaults;

class QuickSettingsView : public QWidget {
    Q_OBJECT
public:
    QuickSettingsView(ContentViewModel *viewModel, UserDefaults &defaults, QWidget *parent = nullptr);

    // Re-reads the view model and the stored design.
    void refresh();
    void setPlacement(const QString &placement);
    QString barPlacement() const;
    bool notchNoteShown() const;

    // The floating bar and the example card (not available: nothing happens).
    std::function<void()> refreshFloatingBar;
    std::function<void(double)> showBarDemo;
    std::function<void()> showExampleCard;
    std::function<bool()> screenHasNotch;
    std::function<QStringList()> userLanguages;

    ModelTierPicker *tierPicker() const { return m_tiers; }
    MenuLanguagesRow *languagesRow() const { return m_languages; }
    MenuPickerRow *translateToRow() const { return m_translateTo; }
    QCheckBox *translationSwitch() const { return m_translation; }
    QList<QPushButton *> designChoices() const { return m_choices; }

private:
    QPointer<ContentViewModel> m_vm;
    UserDefaults *m_defaults;
    ModelTierPicker *m_tiers;
    MenuLanguagesRow *m_languages;
    QCheckBox *m_translation;
    MenuPickerRow *m_translateTo;
    QLabel *m_chatKey;
    QList<QPushButton *> m_choices;
    QLabel *m_notchNote;
};
