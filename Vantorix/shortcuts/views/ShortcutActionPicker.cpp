#include "shortcuts/views/ShortcutActionPicker.h"

#include "shortcuts/ShortcutPickers.h"

#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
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
    connect(m_list, &QListWidget::itemClicked, this, &ShortcutActionPicker::choose);
    // Return on a row of the list chooses it as a click does.
    connect(m_list, &QListWidget::itemActivated, this, &ShortcutActionPicker::choose);
    // Arrow keys, Return and Esc in the search field and the list: Esc closes
    // the list alone, never the form it is in.
    m_face->installEventFilter(this);
    m_search->installEventFilter(this);
    m_list->installEventFilter(this);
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

void ShortcutActionPicker::choose(QListWidgetItem *item)
{
    const QString id = item ? item->data(Qt::UserRole).toString() : QString();
    if (id.isEmpty() || !isOpen())
        return;
    closePopup();
    Q_EMIT chosen(id);
}

void ShortcutActionPicker::moveCurrent(int step)
{
    const int from = m_list->currentRow();
    for (int row = from < 0 ? 0 : from + step; row >= 0 && row < m_list->count(); row += step) {
        if (m_list->item(row)->flags() & Qt::ItemIsEnabled) {
            m_list->setCurrentRow(row);
            m_list->scrollToItem(m_list->item(row));
            return;
        }
    }
}

bool ShortcutActionPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (!isOpen() || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Esc is the list's while it is open: the form's own Esc waits.
        if (key->key() == Qt::Key_Escape)
            event->accept();
        return QWidget::eventFilter(watched, event);
    }
    switch (key->key()) {
    case Qt::Key_Escape:
        closePopup();
        m_face->setFocus(Qt::OtherFocusReason);
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (watched == m_list)
            break;
        moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (watched == m_search) {
            QListWidgetItem *current = m_list->currentItem();
            choose(current ? current : m_list->item(0));
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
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
    // The arrow keys start from the chosen action, else from the first row.
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    m_list->setCurrentItem(selected.isEmpty() ? m_list->item(0) : selected.first());
}

#include "moc_ShortcutActionPicker.cpp"
