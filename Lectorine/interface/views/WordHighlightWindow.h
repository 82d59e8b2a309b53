#pragma once
// The mark over the word being spoken, drawn on the other application's
// window: a rounded ring in the host's accent colour, 3 wider than the word
// on each side and 1.5 higher at the top and the bottom. It never takes the
// focus or a click (input passes through to the application underneath),
// and only its ring is part of the window, so the word inside stays readable
// with or without a compositor. It follows the center's mark: forward along
// a line it slides there in 0.1 s, elsewhere it jumps; it goes when the mark
// does.

#include <QColor>
#include <QWidget>

#include <optional>

class QPropertyAnimation;
class ScreenReaderCenter;

class WordHighlightWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 100;
    static constexpr int kRing = 2;

    explicit WordHighlightWindow(ScreenReaderCenter &center, QColor accent, QWidget *parent = nullptr);

    // Over a word's box on screen; hidden with none.
    void moveTo(const std::optional<QRectF> &word);
    // Whether the last move slid rather than jumped.
    bool slid() const { return m_slid; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_accent;
    QPropertyAnimation *m_slide = nullptr;
    QRect m_target;
    bool m_slid = false;
};
