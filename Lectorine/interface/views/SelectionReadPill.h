#pragma once
// The "Read aloud" button's pill: a capsule in the accent colour (a little
// lighter under the pointer) holding the speaker, "Read aloud" and the
// reader's key, the key dimmed; the whole capsule is the click target.

#include <QAbstractButton>
#include <QColor>
#include <QFont>

class SelectionReadPill : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kPadX = 12;
    static constexpr double kPadY = 7;
    static constexpr double kSpacing = 6;
    static constexpr double kSymbolSize = 12;
    static constexpr double kKeyOpacity = 0.65;

    explicit SelectionReadPill(QColor accent, QWidget *parent = nullptr);

    // The key's glyph after the words; empty for none.
    void setKey(const QString &key);
    QString key() const { return m_key; }
    bool isHovered() const { return m_hovered; }
    // The capsule's fill as painted now, and the key's colour.
    QColor fill() const;
    static QColor keyColour();
    // Where the words begin, in the pill's coordinates.
    double wordsLeft() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QFont wordsFont() const;
    QFont keyFont() const;

    QColor m_accent;
    QString m_key;
    bool m_hovered = false;
};
