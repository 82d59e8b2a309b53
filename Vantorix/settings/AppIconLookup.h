#pragma once
// Finds the icon of an installed application from the name usage data gives
// it ("Google Chrome", "google-chrome", "Chrome"): the desktop entries are
// indexed once by the lookup keys of their names and ids, on a worker, and
// every name is resolved at most once per run (a miss is remembered too).

#include "platform/SystemControl.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class AppIconLookup : public QObject {
    Q_OBJECT
public:
    // Lists the running applications and the desktop entries through `system`
    // on a worker, at the first lookup that needs them.
    explicit AppIconLookup(SystemControl &system, QObject *parent = nullptr);
    ~AppIconLookup() override;

    // The icon (a theme icon name or an image file) of the application the
    // name stands for. None for an empty key, for a name nothing matches, and
    // while the index is being built (then nothing is remembered, and
    // `indexReady` tells when to ask again).
    std::optional<QString> icon(const QString &name);
    // Starts building the index if it has not been built.
    void prepare();
    bool isIndexReady() const { return m_indexReady; }

    // Lookup key → icon, in order: the applications with a window on the
    // taskbar by their names (the icon of their desktop entry), then each
    // entry's Name, then its desktop id ("google-chrome") and the last part of
    // a reverse-DNS id ("org.gnome.Nautilus" → "nautilus"); the first of a key wins.
    static QHash<QString, QString> buildIndex(const QList<DesktopEntryApplication> &entries,
                                              const QList<RunningApplication> &running = {});

Q_SIGNALS:
    void indexReady();

private:
    SystemControl &m_system;
    QHash<QString, std::optional<QString>> m_cache;
    QHash<QString, QString> m_installed;
    QFuture<QHash<QString, QString>> m_building;
    bool m_buildStarted = false;
    bool m_indexReady = false;
};
