#pragma once
// The popover's dictation languages row: up to six ticked languages, or
// "Auto-detect" when none is ticked. The list opens beside the row with the
// chosen and the user's own languages on top.

#include <QStringList>
#include <QWidget>
#include <functional>

class QPushButton;
class QListWidget;
class QListWidgetItem;

class MenuLanguagesRow : public QWidget {
    Q_OBJECT
public:
    explicit MenuLanguagesRow(QWidget *parent = nullptr);

    QStringList selection() const { return m_selection; }
    void setSelection(const QStringList &codes);
    QString valueText() const;
    void toggle(const QString &code);
    void chooseAutoDetect();
    void toggleOpen();
    QListWidget *list() const { return m_list; }
    std::function<QStringList()> userLanguages;

Q_SIGNALS:
    // The user changed the ticked languages (an empty list: auto-detect).
    void languagesChanged(const QStringList &codes);

protected:
    // Return, Enter or Space in the open list chooses its current row.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(QListWidgetItem *item);
    // The list takes the keyboard, on the row of the current choice.
    void focusList();
    void fillList();
    void write(const QStringList &codes);

    QStringList m_selection;
    QStringList m_macLanguages;
    QPushButton *m_button;
    QWidget *m_popup;
    QListWidget *m_list;
};
