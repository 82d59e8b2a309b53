#pragma once
// The voice shortcuts page: it paints ShortcutsPageModel and calls its
// operations; it loads the list and the catalogue each time it comes on screen.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <utility>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ShortcutRow;
class ShortcutsPageModel;
class SystemControl;

class ShortcutsPage : public QWidget {
    Q_OBJECT
public:
    struct Parts {
        // The installed applications for the application picker.
        SystemControl &system;
        // "Browse…": the file dialog over desktop entries (empty: cancelled).
        std::function<QString()> chooseApplicationFile;
    };
    ShortcutsPage(ShortcutsPageModel &model, Parts parts, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // What the user holds in the list that a rebuild replaces: the control
    // with the keyboard focus (where its text cursor stands) and the pickers
    // open with what their search holds.
    struct InHand {
        bool focused = false; // the keyboard focus was in the list
        QString focusKey; // the control's kind and names
        int focusIndex = -1; // among the list's controls of that key
        int cursor = -1;
        int selectionStart = -1;
        int selectionLength = 0;
        QList<std::pair<int, QString>> openActionPickers; // index in the list, search text
        QList<std::pair<int, QString>> openAppPickers;
    };
    InHand inHand(QWidget *body) const;
    void putBack(const InHand &held, QWidget *body);
    void scheduleRebuild();
    void rebuild();
    void updateButtons();
    void updateAgentTexts();
    QWidget *makeNotice(bool warning, const QString &message, const QString &action, std::function<void()> run);
    QWidget *makeAgentOptions();
    QWidget *makeEditor();
    QWidget *makeSteps(QWidget *parent);

    ShortcutsPageModel &m_model;
    Parts m_parts;
    QVBoxLayout *m_layout = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QPushButton> m_saveButton;
    QPointer<ShortcutRow> m_agentRow;
    QPointer<QLabel> m_agentCaption;
    QPointer<QWidget> m_phraseField;
    QString m_revealId;
    bool m_rebuildPending = false;
    bool m_focusPhrase = false;
};
