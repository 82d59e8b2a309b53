#include "shell/views/MenuLanguagesRow.h"

#include "shell/PopoverRules.h"

#include "transcription/DictationLanguages.h"

#include <QScreen>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

MenuLanguagesRow::MenuLanguagesRow(QWidget *parent)
    : QWidget(parent), m_button(new QPushButton(this)), m_popup(new QWidget(this, Qt::Popup)),
      m_list(new QListWidget(m_popup))
{
    setFixedHeight(35);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    auto *languagesLabel = new QLabel(QStringLiteral("Languages"), this);
    languagesLabel->setTextFormat(Qt::PlainText);
    row->addWidget(languagesLabel);
    row->addStretch();
    m_button->setFlat(true);
    m_button->setAccessibleName(QStringLiteral("Languages"));
    row->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] { toggleOpen(); });
    auto *column = new QVBoxLayout(m_popup);
    column->setContentsMargins(7, 7, 7, 7);
    column->addWidget(m_list);
    m_list->setFixedHeight(260);
    m_popup->setFixedWidth(200);
    connect(m_list, &QListWidget::itemClicked, this, &MenuLanguagesRow::choose);
    m_list->installEventFilter(this);
    setSelection({});
}

void MenuLanguagesRow::choose(QListWidgetItem *item)
{
    if (!item)
        return;
    const QString code = item->data(Qt::UserRole).toString();
    if (code.isEmpty() && item->flags() == Qt::NoItemFlags)
        return;
    const int row = m_list->row(item);
    if (code.isEmpty())
        chooseAutoDetect();
    else
        toggle(code);
    // The list is filled anew: the keyboard stays on the row it chose.
    if (m_list->hasFocus())
        m_list->setCurrentRow(row);
}

bool MenuLanguagesRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && popoverrules::choosesListRow(static_cast<QKeyEvent *>(event)->key())) {
        choose(m_list->currentItem());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MenuLanguagesRow::focusList()
{
    int row = 0;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->text().endsWith(QString::fromUtf8("✓"))) {
            row = i;
            break;
        }
    m_list->setCurrentRow(row);
    m_list->setFocus(Qt::PopupFocusReason);
}

QString MenuLanguagesRow::valueText() const
{
    return dictationLanguagesSummary(m_selection);
}

void MenuLanguagesRow::setSelection(const QStringList &codes)
{
    m_selection = codes;
    m_button->setText(valueText());
    m_button->setAccessibleDescription(valueText());
    fillList();
}

void MenuLanguagesRow::write(const QStringList &codes)
{
    if (codes == m_selection)
        return;
    setSelection(codes);
    Q_EMIT languagesChanged(codes);
}

void MenuLanguagesRow::toggle(const QString &code)
{
    write(popoverrules::toggleLanguage(m_selection, code));
}

void MenuLanguagesRow::chooseAutoDetect()
{
    write({});
}

void MenuLanguagesRow::toggleOpen()
{
    if (m_popup->isVisible()) {
        m_popup->hide();
        return;
    }
    m_macLanguages = userLanguages ? userLanguages() : QStringList();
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

void MenuLanguagesRow::fillList()
{
    m_list->clear();
    const QString tick = QString::fromUtf8("  ✓");
    auto *autoItem = new QListWidgetItem(QStringLiteral("Auto-detect") + (m_selection.isEmpty() ? tick : QString()));
    autoItem->setData(Qt::UserRole, QString());
    m_list->addItem(autoItem);
    auto *divider = new QListWidgetItem(QString());
    divider->setFlags(Qt::NoItemFlags);
    divider->setSizeHint(QSize(1, 7));
    m_list->addItem(divider);
    for (const auto &entry : popoverrules::orderedLanguages(m_selection, m_macLanguages)) {
        auto *item = new QListWidgetItem(entry.second + (m_selection.contains(entry.first) ? tick : QString()));
        item->setData(Qt::UserRole, entry.first);
        m_list->addItem(item);
    }
}

#include "moc_MenuLanguagesRow.cpp"
