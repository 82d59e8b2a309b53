#pragma once
// The status menu behind a right click on the status item: built anew at each
// opening from the view model and the settings (shell/StatusMenuModel.h); only
// the "Model" row follows the slider while the menu is open.

#include "shell/StatusMenuActions.h"
#include "shell/StatusMenuModel.h"
#include "transcription/TranscriptionServices.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

class ContentViewModel;
class UnsentRecordings;
class VoiceHotkeyStore;
#include <QAction>
#include <QMenu>
#include <QWidget>

class StatusMenu : public QObject {
    Q_OBJECT
public:
    // What the menu reads and changes besides the view model.
    struct Services {
        // The settings, the agent's engine and the model sheet (add an OpenRouter model).
        TranscriptionServices transcription;
        // The kept takes: their count and "send again".
        UnsentRecordings &unsent;
    };

    StatusMenu(ContentViewModel *viewModel, StatusMenuActions actions, Services services, QObject *parent = nullptr);

    // The state the menu shows now.
    StatusMenuState currentState() const;
    // A new menu; the caller owns it.
    QMenu *makeMenu();
    // The icon of a row's symbol; every symbol the rows use is one of symbols().
    static QIcon iconFor(const QString &symbol);
    static QStringList symbols();

    void selectModel(const QString &code);
    void refreshModelRow();
    void showAddModelWindow();

    // Where the sign-in test, the Accessibility test and the others come from.
    std::function<bool()> isSignedIn;
    // The transcription service cannot be reached (unset: always reachable).
    std::function<bool()> serviceUnreachable;
    std::function<bool()> accessibilityTrusted;
    // The voice shortcuts: the header's key chip; none: the product alone.
    VoiceHotkeyStore *hotkeys = nullptr;
    // Why updates are off here; unset or nothing: they run.
    std::function<std::optional<QString>()> updatesOffReason;
    std::function<std::optional<double>()> callSeconds;
    std::function<bool()> commandModeActive;
    // Why an on-device engine (by its stored code) cannot run on this
    // computer; empty when it can. Unset: every engine is offered.
    std::function<QString(const QString &code)> engineUnavailableReason;
    std::function<void()> openAccessibilityHelp;
    std::function<void()> stopCallRecording;

private:
    Services m_services;
    void addRows(QMenu *menu, const QList<StatusMenuRow> &rows);

    QPointer<ContentViewModel> m_vm;
    StatusMenuActions m_actions;
    QPointer<QAction> m_modelRow;
    QPointer<QWidget> m_addModelWindow;
};
