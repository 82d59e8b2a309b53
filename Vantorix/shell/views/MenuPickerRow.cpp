#include "shell/views/MenuPickerRow.h"

#include "shell/PopoverRules.h"

#include <QScreen>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

MenuPickerRow::MenuPickerRow(const QString &title, Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_button(new QPushButton(this)),
      m_popup(new QWidget(this, Qt::Popup)), m_list(new QListWidget(m_popup))
{
    setFixedHeight(35);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    auto *caption = new QLabel(title, this);
    caption->setTextFormat(Qt::PlainText);
    row->addWidget(caption);
    row->addStretch();
    m_button->setFlat(true);
    m_button->setAccessibleName(title);
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_search)
            m_search->clear();
        toggleOpen();
    });

    auto *column = new QVBoxLayout(m_popup);
    column->setContentsMargins(7, 7, 7, 7);
    column->setSpacing(5);
    if (m_options.size() >= 11) {
        m_search = new QLineEdit(m_popup);
        m_search->setPlaceholderText(QStringLiteral("Search languages"));
        column->addWidget(m_search);
        connect(m_search, &QLineEdit::textChanged, this, [this] { fillList(); });
    }
    column->addWidget(m_list);
    m_list->setFixedHeight(popoverrules::pickerListHeight(int(m_options.size())));
    m_popup->setFixedWidth(200);
    connect(m_list, &QListWidget::itemClicked, this, &MenuPickerRow::choose);
    m_list->installEventFilter(this);
    fillList();
    setSelection({});
}

void MenuPickerRow::choose(QListWidgetItem *item)
{
    if (!item)
        return;
    setSelection(item->data(Qt::UserRole).toString());
    m_popup->hide();
    Q_EMIT picked(m_selection);
}

bool MenuPickerRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && popoverrules::choosesListRow(static_cast<QKeyEvent *>(event)->key())) {
        choose(m_list->currentItem());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MenuPickerRow::focusList()
{
    int row = 0;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString() == m_selection) {
            row = i;
            break;
        }
    m_list->setCurrentRow(row);
    // With a search field the typing goes there; Down moves into the list.
    if (!m_search)
        m_list->setFocus(Qt::PopupFocusReason);
}

QString MenuPickerRow::valueText() const
{
    for (const auto &o : m_options)
        if (o.first == m_selection)
            return o.second;
    return m_selection;
}

void MenuPickerRow::setSelection(const QString &value)
{
    m_selection = value;
    m_button->setText(valueText());
    m_button->setAccessibleDescription(value);
    fillList();
}

void MenuPickerRow::toggleOpen()
{
    if (m_popup->isVisible()) {
        m_popup->hide();
        return;
    }
    fillList();
    // Beside the button, on the screen that holds it.
    m_popup->adjustSize();
    const QRect anchor(m_button->mapToGlobal(QPoint(0, 0)), m_button->size());
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen)
        screen = m_button->screen();
    m_popup->move(popoverrules::popupPosition(anchor, m_popup->size(), screen->availableGeometry()));
    m_popup->show();
    focusList();
}

bool MenuPickerRow::isOpen() const
{
    return m_popup->isVisible();
}

void MenuPickerRow::setSearch(const QString &text)
{
    if (m_search)
        m_search->setText(text);
}

void MenuPickerRow::fillList()
{
    m_list->clear();
    const QString search = m_search ? m_search->text() : QString();
    for (const auto &o : popoverrules::filteredOptions(m_options, search)) {
        auto *item = new QListWidgetItem(o.first == m_selection ? o.second + QString::fromUtf8("  ✓") : o.second);
        item->setData(Qt::UserRole, o.first);
        m_list->addItem(item);
    }
}

#include "moc_MenuPickerRow.cpp"
