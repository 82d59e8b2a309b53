#include "playbooks/PlaybookIconStore.h"

#include "playbooks/PlaybooksSettings.h"

#include "platform/UserDefaults.h"

#include <QVariantMap>

const QList<QList<PlaybookIconStore::Choice>> &PlaybookIconStore::choiceRows()
{
    static const QList<QList<Choice>> rows{
        {{QStringLiteral("doc.text"), QStringLiteral("Document")},
         {QStringLiteral("envelope"), QStringLiteral("Envelope")},
         {QStringLiteral("bubble.left"), QStringLiteral("Chat bubble")},
         {QStringLiteral("paperplane"), QStringLiteral("Paper plane")},
         {QStringLiteral("megaphone"), QStringLiteral("Megaphone")},
         {QStringLiteral("pencil"), QStringLiteral("Pencil")},
         {QStringLiteral("text.quote"), QStringLiteral("Quote")}},
        {{QStringLiteral("briefcase"), QStringLiteral("Briefcase")},
         {QStringLiteral("building.2"), QStringLiteral("Building")},
         {QStringLiteral("person"), QStringLiteral("Person")},
         {QStringLiteral("person.2"), QStringLiteral("People")},
         {QStringLiteral("calendar"), QStringLiteral("Calendar")},
         {QStringLiteral("phone"), QStringLiteral("Phone")},
         {QStringLiteral("list.bullet"), QStringLiteral("List")}},
        {{QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("Code")},
         {QStringLiteral("cart"), QStringLiteral("Cart")},
         {QStringLiteral("creditcard"), QStringLiteral("Card")},
         {QStringLiteral("chart.bar"), QStringLiteral("Chart")},
         {QStringLiteral("graduationcap"), QStringLiteral("Graduation cap")},
         {QStringLiteral("book"), QStringLiteral("Book")},
         {QStringLiteral("lightbulb"), QStringLiteral("Lightbulb")}},
        {{QStringLiteral("globe"), QStringLiteral("Globe")},
         {QStringLiteral("heart"), QStringLiteral("Heart")},
         {QStringLiteral("star"), QStringLiteral("Star")},
         {QStringLiteral("camera"), QStringLiteral("Camera")},
         {QStringLiteral("music.note"), QStringLiteral("Music note")},
         {QStringLiteral("sparkles"), QStringLiteral("Sparkles")},
         {QStringLiteral("checkmark.circle"), QStringLiteral("Checkmark")}},
    };
    return rows;
}

PlaybookIconStore::PlaybookIconStore(UserDefaults &defaults, std::function<bool(const QString &)> symbolExists,
                                     QObject *parent)
    : QObject(parent), m_defaults(defaults), m_symbolExists(std::move(symbolExists))
{
    // Only text values count; the others go at the next save.
    const QVariant stored = m_defaults.object(playbookssettings::kPlaybookIcons.name);
    if (stored.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap map = stored.toMap();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (it.value().typeId() == QMetaType::QString)
            m_symbols.insert(it.key(), it.value().toString());
}

QString PlaybookIconStore::symbol(const QString &playbookId) const
{
    const auto it = m_symbols.constFind(playbookId);
    if (it != m_symbols.cend() && isKnownSymbol(it.value()))
        return it.value();
    return defaultSymbol();
}

bool PlaybookIconStore::isKnownSymbol(const QString &name) const
{
    const auto it = m_knownSymbols.constFind(name);
    if (it != m_knownSymbols.cend())
        return it.value();
    const bool known = m_symbolExists && m_symbolExists(name);
    m_knownSymbols.insert(name, known);
    return known;
}

void PlaybookIconStore::setSymbol(const QString &symbol, const QString &playbookId)
{
    const auto it = m_symbols.constFind(playbookId);
    if (it != m_symbols.cend() && it.value() == symbol)
        return;
    m_symbols.insert(playbookId, symbol);
    Q_EMIT symbolsChanged();
    save();
}

bool PlaybookIconStore::remove(const QString &playbookId)
{
    if (m_symbols.remove(playbookId) == 0)
        return false;
    Q_EMIT symbolsChanged();
    save();
    return true;
}

void PlaybookIconStore::save()
{
    QVariantMap map;
    for (auto it = m_symbols.cbegin(); it != m_symbols.cend(); ++it)
        map.insert(it.key(), it.value());
    settings::write(m_defaults, playbookssettings::kPlaybookIcons, map);
}

#include "moc_PlaybookIconStore.cpp"
