#pragma once
// The window's dictionary and suggestion list over a service and a clipboard
// tracker in memory, for the dictionary page's model and view tests.

#include "desktop/DictionarySync.h"
#include "api/APIError.h"
#include "desktop/ShortcutSuggestionList.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <stdexcept>

namespace dictionarytest {

inline DictionaryEntryResponse entry(const QString &id, const QString &word, const QString &definition,
                                     std::optional<QString> shortcut = std::nullopt)
{
    DictionaryEntryResponse r;
    r.id = id;
    r.word = word;
    r.definition = definition;
    r.shortcut = std::move(shortcut);
    return r;
}

inline ShortcutSuggestion suggestion(const QString &id, const QString &trigger, const QString &text,
                                     bool secret = false)
{
    ShortcutSuggestion s;
    s.id = id;
    s.triggerPhrase = trigger;
    s.replacementText = text;
    s.isSecret = secret;
    s.copyCount = 2;
    return s;
}

struct DictionaryRig {
    UserDefaults defaults;
    ManualClock clock;
    QList<DictionaryEntryResponse> words; // the service's dictionary
    bool fetchFails = false; // the service refuses to list it
    int nextId = 100;
    QList<ShortcutSuggestion> tracker;
    QStringList hidden;
    // What reached the service, one line per call ("add|w|d|s", "edit|id|w|d|s", "remove|id"; "-" for none).
    QStringList calls;
    DictionarySync sync{defaults, service()};
    ShortcutSuggestionList list{clock, roles()};

    static QString optionalText(const std::optional<QString> &text) { return text.value_or(QStringLiteral("-")); }

    DictionarySync::Service service()
    {
        DictionarySync::Service s;
        s.fetchWords = [this]() -> QCoro::Task<QList<DictionaryEntryResponse>> {
            if (fetchFails)
                throw APIError::httpError(500);
            // A copy: the task library moves from a non-const lvalue given to co_return.
            const QList<DictionaryEntryResponse> copy = words;
            co_return copy;
        };
        s.create = [this](QString w, QString d, std::optional<QString> sc) -> QCoro::Task<DictionaryEntryResponse> {
            calls << QStringList{QStringLiteral("add"), w, d, optionalText(sc)}.join(QLatin1Char('|'));
            DictionaryEntryResponse r = entry(QString::number(nextId++), w, d, sc);
            words << r;
            co_return r;
        };
        s.update = [this](QString id, QString w, QString d,
                          std::optional<QString> sc) -> QCoro::Task<DictionaryEntryResponse> {
            calls << QStringList{QStringLiteral("edit"), id, w, d, optionalText(sc)}.join(QLatin1Char('|'));
            DictionaryEntryResponse changed;
            for (DictionaryEntryResponse &r : words)
                if (r.id == id) {
                    r.word = w;
                    r.definition = d;
                    r.shortcut = sc;
                    changed = r;
                }
            co_return changed;
        };
        s.remove = [this](QString id) -> QCoro::Task<void> {
            calls << QStringLiteral("remove|") + id;
            words.removeIf([&id](const DictionaryEntryResponse &r) { return r.id == id; });
            co_return;
        };
        s.accessToken = [] { return std::optional<QString>(QStringLiteral("tok")); };
        return s;
    }

    ShortcutSuggestionList::Roles roles()
    {
        ShortcutSuggestionList::Roles r;
        r.suggestions = [this](const QList<DictionaryPhrase> &, int limit) { return tracker.mid(0, limit); };
        r.hide = [this](const QString &id) {
            hidden << id;
            tracker.removeIf([&id](const ShortcutSuggestion &s) { return s.id == id; });
        };
        r.askChat = [](QList<ChatRequestMessage>) -> QCoro::Task<QString> {
            throw std::runtime_error("no chat model here");
            co_return QString();
        };
        r.addEntry = [this](QString w, QString d, std::optional<QString> sc) { return sync.add(w, d, sc); };
        return r;
    }

    void load()
    {
        QCoro::waitFor(sync.load());
        list.refresh(sync.entries());
        QCoreApplication::processEvents();
    }
};

} // namespace dictionarytest
