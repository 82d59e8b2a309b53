#pragma once
// The lists page: the header (title, counts, the back control while a list is
// open, New List / Rename / Cancel), the list-name composer, then the
// overview's cards or the open list's items. It paints what ListsPageModel
// holds and hands it every click.

#include <QFrame>
#include <QToolButton>
#include <QWidget>

class ListsPageModel;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

class ListsPage : public QWidget {
    Q_OBJECT
public:
    explicit ListsPage(ListsPageModel &model, QWidget *parent = nullptr);

    QLineEdit *listNameField() const { return m_nameField; }
    QLineEdit *itemField() const { return m_itemField; }
    QToolButton *headerButton() const { return m_headerButton; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void refreshHeader();
    void refreshOverview();
    void refreshItems();
    int columnCount() const;

    ListsPageModel &m_model;
    QVBoxLayout *m_headerSlot;
    QWidget *m_header = nullptr;
    QToolButton *m_headerButton = nullptr;
    QFrame *m_composer;
    QLabel *m_composerSymbol;
    QLineEdit *m_nameField;
    QToolButton *m_check;
    QStackedWidget *m_modes;
    QScrollArea *m_overviewScroll;
    QWidget *m_overview = nullptr;
    int m_columns = 0;
    QLineEdit *m_itemField;
    QLabel *m_itemError;
    QScrollArea *m_itemsScroll;
    QWidget *m_itemsContent = nullptr;
};

// One list as a card: its badge, item count, title and "N items"; a click
// opens it, the context menu renames or deletes it.
class ListCard : public QFrame {
    Q_OBJECT
public:
    ListCard(const QString &title, const QString &countText, qint64 count, const QColor &color, QWidget *parent);

Q_SIGNALS:
    void opened();
    void renameRequested();
    void deleteRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// An item's completion circle: empty, or the accent's filled check.
class CompletionCircle : public QToolButton {
    Q_OBJECT
public:
    CompletionCircle(bool completed, QWidget *parent);
    bool isCompleted() const { return m_completed; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_completed;
};

// One item: its circle, its text (at most two lines; struck through when
// done) and a note mark; the context menu deletes it.
class ListItemRow : public QFrame {
    Q_OBJECT
public:
    ListItemRow(const QString &content, bool completed, bool hasNotes, QWidget *parent);
    CompletionCircle *circle() const { return m_circle; }

Q_SIGNALS:
    void deleteRequested();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    CompletionCircle *m_circle;
};
