#include "shortcuts/views/ShortcutActionPicker.h"

#include "shortcuts/ShortcutPickers.h"

#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ShortcutActionPicker::ShortcutActionPicker(QList<ActionCatalogEntry> catalog, QString selection, QWidget *parent)
    : QWidget(parent), m_catalog(std::move(catalog)), m_selection(std::move(selection))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_face = new QPushButton(faceText(m_catalog, m_selection), this);
    m_face->setAccessibleName(m_face->text());
    m_face->setMinimumHeight(30);
    m_face->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 10px;"));
    layout->addWidget(m_face);
    m_popup = new QFrame(this);
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_popup->setAccessibleName(QStringLiteral("Actions"));
    m_popup->setMaximumWidth(320);
    auto *panel = new QVBoxLayout(m_popup);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    m_search = new QLineEdit(m_popup);
    m_search->setPlaceholderText(QStringLiteral("Search actions\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search actions"));
    m_search->setClearButtonEnabled(true);
    panel->addWidget(m_search);
    m_list = new QListWidget(m_popup);
    m_list->setMaximumHeight(340);
    panel->addWidget(m_list);
    m_popup->hide();
    layout->addWidget(m_popup);
    connect(m_face, &QPushButton::clicked, this, [this] { isOpen() ? closePopup() : openPopup(); });
    connect(m_search, &QLineEdit::textChanged, this, &ShortcutActionPicker::refill);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QString id = item->data(Qt::UserRole).toString();
        if (id.isEmpty())
            return;
        closePopup();
        Q_EMIT chosen(id);
    });
    // The keyboard leaving the picker closes it, like a click outside a popover.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (isOpen() && now && !isAncestorOf(now))
            closePopup();
    });
}

QString ShortcutActionPicker::faceText(const QList<ActionCatalogEntry> &catalog, const QString &selection)
{
    for (const ActionCatalogEntry &entry : catalog)
        if (entry.id == selection)
            return entry.name;
    return QStringLiteral("Choose an action\u2026");
}

bool ShortcutActionPicker::isOpen() const
{
    return !m_popup->isHidden();
}

void ShortcutActionPicker::openPopup()
{
    refill();
    m_popup->show();
    m_search->setFocus();
}

void ShortcutActionPicker::closePopup()
{
    m_popup->hide();
    m_search->clear();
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
