#pragma once
// What the meetings views are made over: the store, the client (the detail
// view's own fetch), the scheduler of their timers, and the desktop's
// clipboard, browser and file manager as plain functions.

#include "meetings/MeetingViewRules.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class APIService;
class MeetingsStore;
class Scheduler;
class UserDefaults;
struct TranscriptionModel;

struct MeetingsViewServices {
    MeetingsStore &store;
    APIService &api;
    Scheduler &scheduler;
    std::function<UserDefaults &()> settings;
    std::function<meetingrules::LabelContext()> labels;
    std::function<QList<TranscriptionModel>()> catalogue;
    std::function<bool(const QUrl &)> openUrl;
    std::function<std::optional<QString>()> clipboardText;
    std::function<void(const QString &)> copyText;
    std::function<QString()> webOrigin;
    std::function<QString()> signedInEmail;
    std::function<void(const QString &)> showFile;
    // A short success notice of the window ("Notes copied").
    std::function<void(const QString &)> toast;
};
