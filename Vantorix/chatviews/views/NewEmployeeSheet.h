#pragma once
// The new-employee form, shown as a sheet over the desktop window: a preview
// of the employee, its name, role and system prompt, whom it refers to, its
// accent colour and avatar. "Create Employee" (and Return) emits created()
// with the new employee when name and role are given; "Cancel", the close
// button, Escape and the window's close emit cancelled(). The form never
// closes itself: its presenter removes it with dismiss() after either
// (chatviews/NewEmployeeForm.h decides); once dismissed it emits nothing more.

#include "chat/AIEmployee.h"
#include "chatviews/NewEmployeeForm.h"

#include <QDialog>

class AvatarImageCache;
class EmployeeAvatarView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class NewEmployeeSheet : public QDialog {
    Q_OBJECT
public:
    // existing: the roster in display order (the "Refers to" choices).
    NewEmployeeSheet(QList<AIEmployee> existing, AvatarImageCache &avatars, QString avatarBase,
                     QWidget *parent = nullptr);

    const newemployee::FormState &state() const { return m_state; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *roleField() const { return m_role; }
    QPlainTextEdit *promptField() const { return m_prompt; }
    QComboBox *refersTo() const { return m_refersTo; }
    QPushButton *createButton() const { return m_create; }
    QPushButton *cancelButton() const { return m_cancel; }
    void chooseAccent(const QString &hex);
    void chooseSeed(const QString &seed);
    // "Create Employee": created() when the form may create.
    void create();

    // The presenter's removal of the form: hides and ends it (and deletes it
    // when it was made to be deleted on close).
    void dismiss();
    bool isDismissed() const { return m_dismissed; }
    QList<EmployeeAvatarView *> avatarCells() const { return m_seedAvatars; }

    void reject() override; // Escape, ✕, the window's close: cancelled() only
    void accept() override; // Return: create()

Q_SIGNALS:
    void created(const AIEmployee &employee);
    void cancelled();

private:
    void refresh();

    QList<AIEmployee> m_existing;
    newemployee::FormState m_state;
    EmployeeAvatarView *m_preview = nullptr;
    QLabel *m_previewName = nullptr;
    QLabel *m_previewRole = nullptr;
    QLabel *m_previewRefers = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_role = nullptr;
    QPlainTextEdit *m_prompt = nullptr;
    QComboBox *m_refersTo = nullptr;
    QPushButton *m_create = nullptr;
    QPushButton *m_cancel = nullptr;
    QList<QPushButton *> m_swatches;
    QList<QPushButton *> m_seeds;
    QList<EmployeeAvatarView *> m_seedAvatars;
    bool m_dismissed = false;
};
