#include "platform/SyntheticKeyLedger.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <deque>

namespace synthetickeys {
namespace {

constexpr qint64 kLifetimeMs = 2000;

struct Note {
    quint32 keycode;
    bool press;
    qint64 at;
};

QMutex g_mutex;
std::deque<Note> g_notes;

qint64 nowMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void dropExpiredLocked()
{
    const qint64 now = nowMs();
    while (!g_notes.empty() && now - g_notes.front().at > kLifetimeMs)
        g_notes.pop_front();
}

} // namespace

void notePosted(quint32 xKeycode, bool press)
{
    QMutexLocker lock(&g_mutex);
    dropExpiredLocked();
    g_notes.push_back({xKeycode, press, nowMs()});
}

bool takePosted(quint32 xKeycode, bool press)
{
    QMutexLocker lock(&g_mutex);
    dropExpiredLocked();
    for (auto it = g_notes.begin(); it != g_notes.end(); ++it) {
        if (it->keycode == xKeycode && it->press == press) {
            g_notes.erase(it);
            return true;
        }
    }
    return false;
}

int pendingCount()
{
    QMutexLocker lock(&g_mutex);
    dropExpiredLocked();
    return int(g_notes.size());
}

void clear()
{
    QMutexLocker lock(&g_mutex);
    g_notes.clear();
}

} // namespace synthetickeys
