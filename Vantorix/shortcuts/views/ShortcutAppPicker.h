#pragma once
// The "open_app" step's application: a face naming the chosen application
// ("Pick an app…" for none), and under it a panel with a search field,
// "Browse…" (a desktop entry file chosen by hand) and the installed
// applications, scanned on a worker at the first opening and kept while the
// picker lives. It closes like the action picker.
// A browsed file that is no application entry writes nothing and says so.
// From the search field, Down and Up move through the applications and
// Return (or Enter) picks the one marked; Return in the list does too.

#include "platform/SystemControl.h"

#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class ShortcutAppPicker : public QWidget {
    Q_OBJECT
public:
    // `chooseFile` runs the file dialog and returns the chosen file (empty: cancelled).
    ShortcutAppPicker(SystemControl &system, QString appName, QString appPath, std::function<QString()> chooseFile,
                      QWidget *parent = nullptr);
    static constexpr const char *kNotAnApplication = "This file is not an application.";
    QPushButton *face() const { return m_face; }
    QFrame *popup() const { return m_popup; }
    QLineEdit *search() const { return m_search; }
    bool isOpen() const;
    void openPopup();
    void closePopup();
    // The panel's message ("This file is not an application."), empty when none.
    QString message() const;
    // "Browse…": the file the user chose, checked as the desktop reads it.
    void browse();
    // The file dialog of "Browse…" is open (its own event loop runs).
    bool isBrowsing() const { return m_browsing; }

Q_SIGNALS:
    // The step's "bundle_identifier", "app_name" and "app_path".
    void chosen(const DesktopEntryApplication &app);
    // The file dialog closed, before its file is checked.
    void browseEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refill();
    // Marks the next pickable row `step` rows away (the first when none is marked).
    void moveMark(int step);
    void chooseItem(QListWidgetItem *item);
    void choose(const DesktopEntryApplication &app);

    SystemControl &m_system;
    QString m_appPath;
    std::function<QString()> m_chooseFile;
    QList<DesktopEntryApplication> m_apps;
    bool m_loading = false;
    bool m_browsing = false;
    QPushButton *m_face = nullptr;
    QFrame *m_popup = nullptr;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_message = nullptr;
};
