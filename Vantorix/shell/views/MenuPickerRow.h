#pragma once
// One settings row of the popover with a single-choice list beside it; the
// list gets a search field from 11 options on.

#include <QList>
#include <QPair>
#include <QWidget>

class QPushButton;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class MenuPickerRow : public QWidget {
    Q_OBJECT
public:
    using Options = QList<QPair<QString, QString>>; // (value, label)
    MenuPickerRow(const QString &title, Options options, QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    void setSelection(const QString &value);
    QString valueText() const;

    void toggleOpen();
    bool isOpen() const;
    QWidget *popup() const { return m_popup; }
    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    void setSearch(const QString &text);

Q_SIGNALS:
    // The user picked a value from the list.
    void picked(const QString &value);

protected:
    // Return, Enter or Space in the open list chooses its current row.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(QListWidgetItem *item);
    // The list takes the keyboard, on the row of the current choice.
    void focusList();
    void fillList();

    Options m_options;
    QString m_selection;
    QPushButton *m_button;
    QWidget *m_popup;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list;
};
