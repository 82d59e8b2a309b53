#pragma once
// A validated answer to one multiple-choice question of the classifier.

#include <QMap>
#include <QString>

struct ChoiceAnswer {
    QString choice;
    QMap<QString, double> probabilities; // over exactly the offered options
    double confidence = 0;
};
