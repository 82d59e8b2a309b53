#pragma once
// The popover's bottom row: open the desktop window (Ctrl+O), the version, quit.

#include <QWidget>
#include <functional>

class QPushButton;

class FooterView : public QWidget {
    Q_OBJECT
public:
    FooterView(std::function<void()> onOpenDesktopWindow, const QString &versionString, QWidget *parent = nullptr);
    QPushButton *openButton() const { return m_open; }
    QPushButton *quitButton() const { return m_quit; }
    QString versionText() const;

Q_SIGNALS:
    // The quit button was clicked.
    void quitRequested();

private:
    QPushButton *m_open;
    QPushButton *m_quit;
    class QLabel *m_version;
};
