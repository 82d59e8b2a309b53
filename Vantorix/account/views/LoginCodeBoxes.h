#pragma once
// Six code boxes with the typed digits and, in the active empty box, the
// blinking caret (a full cycle takes 1.1 seconds).

#include <QWidget>

class LoginCodeBoxes : public QWidget {
    Q_OBJECT
public:
    LoginCodeBoxes(double boxHeight, QWidget *parent = nullptr);

    void setCode(const QString &code);
    void setCodeFocused(bool focused);
    // The caret's opacity (0 … 1); driven by a timer while shown, fixed by tests.
    void setCaretOpacity(double opacity);
    void setCaretAnimated(bool animated);

    // Which box is active for this code and focus (none: -1).
    static int activeBox(const QString &code, bool focused);

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    double m_boxHeight;
    QString m_code;
    bool m_focused = false;
    double m_caret = 1.0;
    int m_timer = 0;
    qint64 m_started = 0;
};
