#pragma once
// The save-to-project menu's window (268 wide): "Save to" with a sign while
// the projects load, one row per project (its colour, name and item count;
// the list scrolls beyond 220), and a field "New project…" whose Return (or
// arrow button) makes a project and saves the item to it. A failed creation
// shows its error in red and keeps the typed name. Escape asks to close.
// Opening asks the host for the project list and grabs the keyboard (the
// application in front stays active); the grab's keys go on to the focused
// field, which has them from the start.

#include "Holdwell/store/ClipboardProjectsHub.h"
#include "Holdwell/store/core/ClipboardItem.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

class RecentMediaProjectMenu : public QWidget {
    Q_OBJECT

public:
    RecentMediaProjectMenu(const ClipboardItem &item, ClipboardProjectsHub &hub, QWidget *parent = nullptr);
    ~RecentMediaProjectMenu() override;

    // The height the content asks for at the menu's width.
    double fittingHeight();
    // Shows the menu, asks for the projects and takes the keyboard.
    void open();
    const ClipboardItem &item() const { return m_item; }
    bool isCreating() const { return m_creating; }
    QString inlineError() const;
    QLineEdit *nameField() const { return m_name; }
    // Saves the item to a project (a row's action).
    void saveTo(const ClipboardProject &project);
    // Makes a project of the typed name (Return, the arrow button).
    void createFromField();

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void rebuildRows();
    void updateControls();
    void takeKeys(int attemptsLeft);
    void creationFinished(const std::optional<ClipboardProject> &project, const QString &error);

    ClipboardItem m_item;
    ClipboardProjectsHub &m_hub;
    bool m_creating = false;
    bool m_grabbed = false;
    bool m_forwarding = false; // a key handed to the field comes back by propagation
    QProgressBar *m_loading = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QLineEdit *m_name = nullptr;
    QToolButton *m_create = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_error = nullptr;
};
