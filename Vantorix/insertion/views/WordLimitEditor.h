#pragma once
// Paints a WordLimitEditorModel as "up to ‹15› words": clicking the mode word
// flips it; dragging sideways over the value (one step per 8 points) or
// scrolling over it steps the value. Disabled, it lets mouse and wheel events
// through to the view behind.

#include "insertion/views/WordLimitLayout.h"

#include <QWidget>

#include <optional>

class WordLimitEditorModel;

class WordLimitEditor : public QWidget {
    Q_OBJECT
public:
    WordLimitEditor(WordLimitEditorModel &model, double size, QWidget *parent = nullptr);

    WordLimitEditorModel &model() const { return m_model; }
    wordlimitlayout::Parts parts() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QFont font(QFont::Weight weight) const;
    void modelChanged();

    WordLimitEditorModel &m_model;
    double m_size;
    std::optional<double> m_dragStartX;
};
