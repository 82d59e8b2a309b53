#pragma once
// The "Ask AI" panel's content, 400×48: the send button (a spinner while an
// answer streams), the question field or the streaming line or the red
// refusal, and the button that switches to the clipboard history. It only
// paints its model (AIPanelModel) and hands it the user's keys and clicks.

#include "clipboard/core/AskAIParts.h"

#include <QWidget>

class AIChatService;
class AIPanelModel;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class Scheduler;

class AIPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 48;

    AIPanel(AIChatService &service, askai::PanelHooks hooks, Scheduler &scheduler, QWidget *parent = nullptr);

    AIPanelModel &model() { return *m_model; }
    QLineEdit *field() const { return m_field; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void render();

    AIPanelModel *m_model;
    QToolButton *m_send;
    QStackedWidget *m_middle;
    QLineEdit *m_field;
    QLabel *m_line;
    QLabel *m_refusal;
    QToolButton *m_switch;
    int m_spinnerStep = 0;
};
