#pragma once
// The article offer's button: a small panel on top of every window that
// never takes the focus, at the top right of the page's visible part, with
// "Read article" and a dismiss button. It paints the offer and calls its
// intents.

#include <QWidget>

class ArticleOffer;
class QPushButton;

class ArticleReadButtonPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInset = 16;

    explicit ArticleReadButtonPanel(ArticleOffer &offer, QWidget *parent = nullptr);

    // Where the panel goes for a page's visible part (screen coordinates).
    static QPoint placeFor(const QRectF &near, const QSize &size, const QRect &screen);

private:
    void refresh();

    ArticleOffer &m_offer;
    QPushButton *m_read = nullptr;
    QPushButton *m_dismiss = nullptr;
};
