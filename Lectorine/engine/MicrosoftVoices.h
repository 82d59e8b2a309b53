#pragma once
// The catalogue of neural voices the reader speaks with, in its fixed order,
// with their persons, locales, titles and sample sentences.

#include "Lectorine/engine/ReaderVoice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace microsoftvoices {

const QStringList &names();
QString person(const QString &name);
QString locale(const QString &name);
QString title(const QString &name);
std::optional<QString> firstVoice(const QString &language);
QList<ReaderVoice> voices(const QString &language);
QString sample(const QString &language);

} // namespace microsoftvoices
