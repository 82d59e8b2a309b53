#pragma once
// A typed key of the settings suite: its stored name and the value it reads as
// when nothing is stored. Each subsystem declares its keys once, in its own
// <Subsystem>Settings.h; everything else reads and writes through those
// constants, never through a name spelled again (scripts/check-structure
// refuses a literal name passed to UserDefaults outside a *Settings.h).
//
// read() follows UserDefaults' typed reads and falls back only when the key is
// absent (a stored value of another type reads as that read's empty value,
// as before). Where a caller needs "absent" itself, UserDefaults takes
// key.name directly.

#include "platform/UserDefaults.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace settings {

template<class T>
struct Key {
    QString name;
    T fallback;
};

inline bool read(const UserDefaults &d, const Key<bool> &k)
{
    return d.contains(k.name) ? d.boolValue(k.name) : k.fallback;
}

inline qint64 read(const UserDefaults &d, const Key<qint64> &k)
{
    return d.contains(k.name) ? d.integer(k.name) : k.fallback;
}

inline double read(const UserDefaults &d, const Key<double> &k)
{
    return d.contains(k.name) ? d.doubleValue(k.name) : k.fallback;
}

inline QString read(const UserDefaults &d, const Key<QString> &k)
{
    return d.string(k.name).value_or(k.fallback);
}

inline QStringList read(const UserDefaults &d, const Key<QStringList> &k)
{
    return d.stringArray(k.name).value_or(k.fallback);
}

inline QByteArray read(const UserDefaults &d, const Key<QByteArray> &k)
{
    return d.data(k.name).value_or(k.fallback);
}

inline QVariantMap read(const UserDefaults &d, const Key<QVariantMap> &k)
{
    return d.dictionary(k.name).value_or(k.fallback);
}

inline void write(UserDefaults &d, const Key<bool> &k, bool v)
{
    d.setBool(k.name, v);
}

inline void write(UserDefaults &d, const Key<qint64> &k, qint64 v)
{
    d.setInteger(k.name, v);
}

inline void write(UserDefaults &d, const Key<double> &k, double v)
{
    d.setDouble(k.name, v);
}

inline void write(UserDefaults &d, const Key<QString> &k, const QString &v)
{
    d.setString(k.name, v);
}

inline void write(UserDefaults &d, const Key<QStringList> &k, const QStringList &v)
{
    d.set(k.name, v);
}

inline void write(UserDefaults &d, const Key<QByteArray> &k, const QByteArray &v)
{
    d.set(k.name, v);
}

inline void write(UserDefaults &d, const Key<QVariantMap> &k, const QVariantMap &v)
{
    d.set(k.name, v);
}

template<class T>
bool contains(const UserDefaults &d, const Key<T> &k)
{
    return d.contains(k.name);
}

template<class T>
void remove(UserDefaults &d, const Key<T> &k)
{
    d.remove(k.name);
}

} // namespace settings
