#pragma once
// One of the components' line-drawn symbols (componentglyph) as a widget of
// its own, in the colour of the text around it (the palette's WindowText):
// where a page would write a symbol character that the desktop's fonts may
// not have ("ⓘ", "📌"), it draws the symbol as it draws its others.

#include <QString>
#include <QWidget>

class ComponentGlyphView : public QWidget {
    Q_OBJECT
public:
    // `size` points square; `accessibleName` is what a screen reader says for it.
    ComponentGlyphView(const QString &symbol, int size, const QString &accessibleName, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    int m_size;
};
