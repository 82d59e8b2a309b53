#pragma once
// The control of the clipboard settings that shows and records the history
// key: a button showing the key ("Ctrl+Shift+V"); a click starts recording ("Press
// keys..."), and while recording every key pressed in the application goes
// to the recorder and no further.

#include <QWidget>

class HotkeyRecorder;

class HotkeyRecorderView : public QWidget {
    Q_OBJECT
public:
    explicit HotkeyRecorderView(HotkeyRecorder &recorder, QWidget *parent = nullptr);
    ~HotkeyRecorderView() override;

    HotkeyRecorder &recorder() const { return m_recorder; }
    QString text() const;
    bool hasKeyMonitor() const { return m_monitorInstalled; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void sync();
    QFont labelFont() const;

    HotkeyRecorder &m_recorder;
    bool m_monitorInstalled = false;
};
