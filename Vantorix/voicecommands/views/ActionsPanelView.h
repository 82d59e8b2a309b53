#pragma once
// The "What can I say here?" panel: a borderless tool window 380 × 520 at
// the top right of the screen, 20 px inside the available area, that comes
// up without taking the focus from the application in front. The heading
// "Say it in <app>" with a close button, then one section per group of an
// ActionsPanelController: its title, then a line per row with its hint at the
// right. Esc closes it: while it has the focus (after a click into it), and
// while it shows over the application in front through a grab of Esc alone
// (EscapeKeyGrab) when it is given the system's keys.

#include <QPointer>
#include <QWidget>

class ActionsPanelController;
class EscapeKeyGrab;
class HotkeyGrabber;
class QLabel;
class QVBoxLayout;

class ActionsPanelView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 520;

    explicit ActionsPanelView(ActionsPanelController &controller, HotkeyGrabber *keys = nullptr,
                              QWidget *parent = nullptr);

    static QPoint placement(const QRect &available);
    // The section titles and row texts as shown, for tests.
    QStringList shownLines() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void follow(bool shown);

    QPointer<ActionsPanelController> m_controller;
    QLabel *m_heading;
    QWidget *m_content;
    QVBoxLayout *m_sections;
    EscapeKeyGrab *m_escape = nullptr;
};
