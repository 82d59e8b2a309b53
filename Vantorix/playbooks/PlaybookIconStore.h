#pragma once
// The icon the user chose for each playbook (the service stores none), kept
// in the settings suite per playbook id and written whole. Symbols the
// program cannot draw stay stored but are drawn as "doc.text"; whether a name
// can be drawn is asked once per name for the life of the store.

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>

class UserDefaults;

class PlaybookIconStore : public QObject {
    Q_OBJECT
public:
    struct Choice {
        QString symbol;
        QString name;
        bool operator==(const Choice &) const = default;
    };
    // Four rows of seven, the picker's grid in its order.
    static const QList<QList<Choice>> &choiceRows();
    static QString defaultSymbol() { return QStringLiteral("doc.text"); }

    // symbolExists: whether the program can draw a symbol of that name.
    PlaybookIconStore(UserDefaults &defaults, std::function<bool(const QString &)> symbolExists,
                      QObject *parent = nullptr);

    const QMap<QString, QString> &symbols() const { return m_symbols; }
    // The symbol to draw for the playbook; never writes.
    QString symbol(const QString &playbookId) const;
    bool isKnownSymbol(const QString &name) const;
    // Nothing when the playbook has that symbol already; else sets and saves.
    void setSymbol(const QString &symbol, const QString &playbookId);
    // Removes the playbook's entry; saves only when there was one.
    bool remove(const QString &playbookId);
    void save();

Q_SIGNALS:
    void symbolsChanged();

private:
    UserDefaults &m_defaults;
    std::function<bool(const QString &)> m_symbolExists;
    QMap<QString, QString> m_symbols;
    mutable QMap<QString, bool> m_knownSymbols;
};
