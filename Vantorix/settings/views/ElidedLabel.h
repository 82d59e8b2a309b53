#pragma once
// A one-line plain-text label that never asks its layout for the room of its
// whole text: it asks for that room as its preferred width, takes what it is
// given, and cuts the text with "…" when that is too little (or wraps to a
// few lines and cuts the last, see setMaximumLines). It measures at most a
// line's worth of characters of its text: outside text of megabytes is cut
// before it is measured. The whole text stays the label's text (and its
// accessible name), and shows as its tooltip, as plain text, while the shown
// text is cut.

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
    // What it draws, for the checks that read every label of a window.
    Q_PROPERTY(QString shownText READ shownText)
public:
    explicit ElidedLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // Where the cut falls: at the end (the default), or in the middle for a path.
    void setElideMode(Qt::TextElideMode mode);
    // At most this many lines (one by default): the text wraps, an unbroken
    // run breaks anywhere, and the last line is cut at the end with "…".
    void setMaximumLines(int lines);
    // What the label draws at its present width: the text, or its cut form.
    QString shownText() const;
    bool isElided() const;
    // The tooltip the label shows: the one it was given, else the whole
    // text while it is cut, else none.
    QString shownToolTip() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString line() const;
    QRect room() const;
    // The lines drawn in a width: one, or up to the maximum.
    QStringList shownLines(int width) const;

    Qt::TextElideMode m_mode = Qt::ElideRight;
    int m_maximumLines = 1;
};
