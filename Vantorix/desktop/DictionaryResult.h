#pragma once
// One row of the dictionary page's search results.

#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

struct DictionaryResult {
    QUuid id;
    QString word;
    std::optional<QString> phonetic;
    QString partOfSpeech;
    QString definition;
    QStringList examples;
};
