#pragma once
// The user's extra OpenRouter transcription models, kept as JSON text in the
// settings suite, and the check that an id is an OpenRouter transcription model.

#include "platform/NotificationName.h"

#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <QCoroTask>

class NotificationCenter;
class QNetworkAccessManager;
class Scheduler;
class UserDefaults;

namespace OpenRouterCustomModels {

struct Entry {
    QString id;
    QString name;
    bool operator==(const Entry &) const = default;
    static Entry fromJson(const QJsonObject &o); // throws json::DecodingError
    QJsonObject toJson() const { return {{"id", id}, {"name", name}}; }
};

// Posted after the list was saved.
inline const notifications::Name<> didChangeNotification{QStringLiteral("vantorixCustomTranscriptionModelsChanged")};

const QRegularExpression &idPattern();
bool isValidID(const QString &id);

QList<Entry> load(const UserDefaults &defaults);
bool contains(const QString &id, const UserDefaults &defaults);
// A change is posted to `notifications` as didChangeNotification.
bool save(const QList<Entry> &entries, UserDefaults &defaults, NotificationCenter &notifications);
void remove(const QString &id, UserDefaults &defaults, NotificationCenter &notifications);
void add(const QString &id, const QString &name, UserDefaults &defaults,
         NotificationCenter &notifications); // throws Failure

// Returns the entry as OpenRouter lists it. Throws OpenRouterTranscription::Failure
// or json::DecodingError.
// The request goes to the origin `settings` name; its deadline runs on `scheduler`.
QCoro::Task<Entry> checkTranscriptionModel(QNetworkAccessManager &nam, const UserDefaults &settings,
                                           Scheduler &scheduler, QString typedID);

} // namespace OpenRouterCustomModels
