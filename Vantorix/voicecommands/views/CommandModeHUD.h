#pragma once
// The command mode card: a borderless tool window at the top centre of the
// screen that never takes the keyboard focus and lets every click through to
// the window below. It paints a CommandModeHUDState and follows its changes.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class CommandModeHUDState;
class QTimer;

class CommandModeHUD : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 118;

    explicit CommandModeHUD(CommandModeHUDState &state, QWidget *parent = nullptr);

    // Centred horizontally, 12 px below the top of the available area.
    static QPoint placement(const QRect &available);
    // The text shown for what is heard ("…" while nothing is).
    static QString heardText(const QString &liveText);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<CommandModeHUDState> m_state; // may go before the card
    QTimer *m_pulse;
    bool m_dim = false;
};
