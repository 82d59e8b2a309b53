#pragma once
// The "Read aloud" button beside a selection of another application: a pill
// in the host's accent colour with the reader's key after its text, on top
// of every window, never taking the focus. It shows where the center offers
// it (next to the pointer, kept on the screen) and reads the selection when
// pressed.

#include <QColor>
#include <QWidget>

class QPushButton;
class ScreenReaderCenter;

class SelectionReadButtonPanel : public QWidget {
    Q_OBJECT
public:
    SelectionReadButtonPanel(ScreenReaderCenter &center, QColor accent, QWidget *parent = nullptr);

    QString label() const;

private:
    void follow();

    ScreenReaderCenter &m_center;
    QPushButton *m_button = nullptr;
};
