#pragma once
// The "Screen Context" panel: the captured text of the windows on
// screen, filtered by a search and an application; capture again, read the
// frontmost application's selection, clear, copy, enlarge and close. Every
// decision is the manager's; the panel shows its state and calls it.

#include <QWidget>

#include <functional>

class ScreenContextManager;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class ScreenContextDebugView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    static constexpr int kTextHeight = 200;
    static constexpr int kExpandedTextHeight = 400;

    // copy: puts a text on the clipboard.
    ScreenContextDebugView(ScreenContextManager &manager, std::function<void(const QString &)> copy,
                           QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearSearchButton() const { return m_clearSearch; }
    QComboBox *appMenu() const { return m_apps; }
    QPlainTextEdit *textArea() const { return m_text; }
    QProgressBar *busyIndicator() const { return m_busy; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *fullPageButton() const { return m_fullPage; }
    QPushButton *selectedButton() const { return m_selected; }
    QPushButton *clearButton() const { return m_clear; }
    QPushButton *copyButton() const { return m_copy; }
    QToolButton *expandButton() const { return m_expand; }
    QToolButton *closeButton() const { return m_close; }

private:
    void refresh();
    void refreshApps();

    ScreenContextManager &m_manager;
    std::function<void(const QString &)> m_copyText;
    bool m_expanded = false;
    bool m_fillingApps = false;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clearSearch = nullptr;
    QComboBox *m_apps = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QProgressBar *m_busy = nullptr;
    QPushButton *m_refresh = nullptr;
    QPushButton *m_fullPage = nullptr;
    QPushButton *m_selected = nullptr;
    QPushButton *m_clear = nullptr;
    QPushButton *m_copy = nullptr;
    QToolButton *m_expand = nullptr;
    QToolButton *m_close = nullptr;
};
