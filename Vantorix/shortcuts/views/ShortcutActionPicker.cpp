#include "shortcuts/views/ShortcutActionPicker.h"

#include "shortcuts/ShortcutPickers.h"

#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

ShortcutActionPicker::ShortcutActionPicker(QList<ActionCatalogEntry> catalog, QString selection, QWidget *parent)
    : QPushButton(faceText(catalog, selection), parent), m_catalog(std::move(catalog)),
      m_selection(std::move(selection))
{
    setAccessibleName(text());
    setMinimumHeight(30);
    setStyleSheet(QStringLiteral("text-align: left; padding: 4px 10px;"));
    connect(this, &QPushButton::clicked, this, &ShortcutActionPicker::openPopup);
}

QString ShortcutActionPicker::faceText(const QList<ActionCatalogEntry> &catalog, const QString &selection)
{
    for (const ActionCatalogEntry &entry : catalog)
        if (entry.id == selection)
            return entry.name;
    return QStringLiteral("Choose an action\u2026");
}

void ShortcutActionPicker::openPopup()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    m_popup->setAccessibleName(QStringLiteral("Actions"));
    m_popup->setFixedWidth(320);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_search = new QLineEdit(m_popup);
    m_search->setPlaceholderText(QStringLiteral("Search actions\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search actions"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_list = new QListWidget(m_popup);
    m_list->setMaximumHeight(340);
    layout->addWidget(m_list);
    connect(m_search, &QLineEdit::textChanged, this, &ShortcutActionPicker::refill);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QString id = item->data(Qt::UserRole).toString();
        if (id.isEmpty())
            return;
        m_popup->close();
        Q_EMIT chosen(id);
    });
    refill();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_search->setFocus();
}

void ShortcutActionPicker::refill()
{
    m_list->clear();
    const QList<ActionCatalogEntry> found = shortcutpickers::filterActions(m_catalog, m_search->text());
    if (found.isEmpty()) {
        auto *none = new QListWidgetItem(shortcutpickers::noActionsText(m_search->text()), m_list);
        none->setFlags(Qt::NoItemFlags);
        return;
    }
    for (const ActionCatalogEntry &entry : found) {
        QColor colour(entry.iconColor.trimmed());
        if (!colour.isValid())
            colour = desktoppalette::accent();
        const QString text = entry.description.isEmpty() ? entry.name
                                                         : entry.name + QLatin1Char('\n') + entry.description;
        auto *item = new QListWidgetItem(desktopsymbol::icon(desktopsymbol::iconName(entry.iconName).isEmpty()
                                                                 ? QStringLiteral("bolt")
                                                                 : entry.iconName,
                                                             colour, 16, devicePixelRatioF()),
                                         text, m_list);
        item->setData(Qt::UserRole, entry.id);
        item->setData(Qt::AccessibleTextRole, entry.name);
        if (entry.id == m_selection)
            item->setSelected(true);
    }
}

#include "moc_ShortcutActionPicker.cpp"
