#pragma once
// A word-wrapped label that remembers its height for each width a layout asks
// about. Qt lays a wrapped text out afresh for every height-for-width question
// (several per nesting level and layout pass, and a box layout's minimum
// height is asked without its cache), so a page of wrapped paragraphs spent
// most of its showing shaping the same texts again. The answers are kept for
// the current text, font, format and margins; a change of any of them starts afresh.

#include <QLabel>
#include <QMargins>
#include <array>

class WrappedLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappedLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Answer {
        int width = -1;
        int height = 0;
    };
    // What the answers were found for.
    struct Basis {
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = -1;
        Qt::TextFormat format = Qt::AutoText;
        bool wrap = true;
        bool operator==(const Basis &) const = default;
    };
    Basis basis() const;

    mutable Basis m_basis;
    mutable std::array<Answer, 8> m_answers{};
    mutable int m_next = 0;
};
