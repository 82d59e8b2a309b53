#pragma once
// The "Read aloud" button beside a selection of another application: a pill
// in the host's accent colour with the speaker, its words and the reader's
// key dimmed after them, in a window whose corners are clear, on top
// of every window, never taking the focus. It shows where the center offers
// it (next to the pointer, kept on the screen) and reads the selection when
// pressed.

#include <QColor>
#include <QWidget>

class SelectionReadPill;
class ScreenReaderCenter;

class SelectionReadButtonPanel : public QWidget {
    Q_OBJECT
public:
    SelectionReadButtonPanel(ScreenReaderCenter &center, QColor accent, QWidget *parent = nullptr);

    QString label() const;
    // The reader's key as the pill shows it after its words; empty when off.
    QString keyGlyph() const;
    SelectionReadPill *pill() const { return m_pill; }

private:
    void follow();

    ScreenReaderCenter &m_center;
    SelectionReadPill *m_pill = nullptr;
};
