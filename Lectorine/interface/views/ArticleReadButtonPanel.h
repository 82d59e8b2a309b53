#pragma once
// The article offer's button: a small pill in the accent colour on top of
// every window that never takes the focus, 8 px inside the bottom-right
// corner of the page's visible part, with "Read article" and a dismiss
// button. It paints the offer and calls its intents.

#include <QColor>
#include <QWidget>

class ArticleOffer;
class QPushButton;

class ArticleReadButtonPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInset = 8;

    ArticleReadButtonPanel(ArticleOffer &offer, QColor accent, QWidget *parent = nullptr);

    // Where the panel goes for a page's visible part (screen coordinates).
    static QPoint placeFor(const QRectF &near, const QSize &size, const QRect &screen);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    ArticleOffer &m_offer;
    QColor m_accent;
    QPushButton *m_read = nullptr;
    QPushButton *m_dismiss = nullptr;
};
