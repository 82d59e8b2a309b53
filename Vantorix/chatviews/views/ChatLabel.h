#pragma once
// A plain-text label of the chat views at a size and weight of its own.

#include <QFont>
#include "settings/views/ElidedLabel.h"

#include <QLabel>

namespace chatviews {

inline QLabel *label(const QString &text, double points, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

// The same on one line for outside text (a name, a role): it takes the
// width it is given and cuts its text with "…" to it.
inline QLabel *elidedLabel(const QString &text, double points, QFont::Weight weight, QWidget *parent)
{
    auto *label = new ElidedLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace chatviews
