#include "shortcuts/views/ShortcutAppPicker.h"

#include "foundation/OutsideText.h"

#include "shortcuts/InstalledApplications.h"
#include "shortcuts/ShortcutPickers.h"

#include "foundation/DetachedTask.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

ShortcutAppPicker::ShortcutAppPicker(SystemControl &system, QString appName, QString appPath,
                                     std::function<QString()> chooseFile, QWidget *parent)
    : QWidget(parent), m_system(system), m_appPath(std::move(appPath)), m_chooseFile(std::move(chooseFile))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_face = new QPushButton(appName.isEmpty() ? QStringLiteral("Pick an app\u2026") : appName, this);
    m_face->setAccessibleName(m_face->text());
    m_face->setMinimumHeight(30);
    m_face->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 10px;"));
    layout->addWidget(m_face);
    m_popup = new QFrame(this);
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_popup->setAccessibleName(QStringLiteral("Pick an application"));
    m_popup->setMaximumWidth(320);
    auto *panel = new QVBoxLayout(m_popup);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    m_search = new QLineEdit(m_popup);
    m_search->setPlaceholderText(QStringLiteral("Search installed apps\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search installed apps"));
    m_search->setClearButtonEnabled(true);
    panel->addWidget(m_search);
    auto *browseRow = new QHBoxLayout;
    browseRow->setContentsMargins(12, 6, 12, 6);
    auto *browse = new QPushButton(QStringLiteral("Browse\u2026"), m_popup);
    browse->setFlat(true);
    browseRow->addWidget(browse);
    browseRow->addStretch(1);
    panel->addLayout(browseRow);
    m_message = new QLabel(m_popup);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setContentsMargins(12, 0, 12, 6);
    m_message->hide();
    panel->addWidget(m_message);
    m_list = new QListWidget(m_popup);
    m_list->setMaximumHeight(340);
    m_list->setIconSize(QSize(24, 24));
    panel->addWidget(m_list);
    m_popup->hide();
    layout->addWidget(m_popup);
    connect(m_face, &QPushButton::clicked, this, [this] { isOpen() ? closePopup() : openPopup(); });
    connect(m_search, &QLineEdit::textChanged, this, &ShortcutAppPicker::refill);
    connect(browse, &QPushButton::clicked, this, &ShortcutAppPicker::browse);
    connect(m_list, &QListWidget::itemClicked, this, &ShortcutAppPicker::chooseItem);
    connect(m_list, &QListWidget::itemActivated, this, &ShortcutAppPicker::chooseItem);
    m_search->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (isOpen() && !m_browsing && now && !isAncestorOf(now))
            closePopup();
    });
}

bool ShortcutAppPicker::isOpen() const
{
    return !m_popup->isHidden();
}

QString ShortcutAppPicker::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void ShortcutAppPicker::closePopup()
{
    m_popup->hide();
    m_search->clear();
    m_message->hide();
}

void ShortcutAppPicker::openPopup()
{
    if (m_apps.isEmpty()) {
        m_loading = true;
        QPointer<ShortcutAppPicker> self(this);
        SystemControl *system = &m_system;
        startDetached(
            [](QPointer<ShortcutAppPicker> picker, SystemControl *control) -> QCoro::Task<void> {
                auto scanning = installedapps::scan(*control);
                QList<DesktopEntryApplication> apps = co_await std::move(scanning);
                if (!picker)
                    co_return;
                picker->m_apps = apps;
                picker->m_loading = false;
                picker->refill();
            }(self, system),
            QStringLiteral("[ShortcutAppPicker] scan"));
    }
    refill();
    m_popup->show();
    m_search->setFocus();
}

void ShortcutAppPicker::refill()
{
    m_list->clear();
    if (m_loading && m_apps.isEmpty()) {
        auto *loading = new QListWidgetItem(QStringLiteral("Loading installed apps\u2026"), m_list);
        loading->setFlags(Qt::NoItemFlags);
        return;
    }
    const QString query = m_search->text();
    const QList<DesktopEntryApplication> found = shortcutpickers::filterApps(m_apps, query);
    if (found.isEmpty()) {
        auto *none = new QListWidgetItem(shortcutpickers::noAppsText(query), m_list);
        none->setFlags(Qt::NoItemFlags);
        return;
    }
    for (const DesktopEntryApplication &app : found) {
        QIcon icon = QIcon::fromTheme(app.icon);
        if (icon.isNull() && !app.icon.isEmpty())
            icon = QIcon(app.icon);
        auto *item = new QListWidgetItem(icon, app.name + QLatin1Char('\n') + app.id, m_list);
        item->setData(Qt::UserRole, int(m_apps.indexOf(app)));
        item->setData(Qt::AccessibleTextRole, app.name);
        if (app.entryFile == m_appPath)
            m_list->setCurrentItem(item);
    }
}

void ShortcutAppPicker::chooseItem(QListWidgetItem *item)
{
    if (!item || !(item->flags() & Qt::ItemIsEnabled))
        return;
    const int index = item->data(Qt::UserRole).toInt();
    if (index >= 0 && index < m_apps.size())
        choose(m_apps.at(index));
}

void ShortcutAppPicker::moveMark(int step)
{
    const int rows = m_list->count();
    int row = m_list->currentRow();
    for (int tried = 0; tried < rows; ++tried) {
        row = row < 0 ? (step > 0 ? 0 : rows - 1) : std::clamp(row + step, 0, rows - 1);
        if (m_list->item(row)->flags() & Qt::ItemIsEnabled) {
            m_list->setCurrentRow(row);
            m_list->scrollToItem(m_list->item(row));
            return;
        }
        if (row == 0 || row == rows - 1)
            break;
    }
}

bool ShortcutAppPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            moveMark(1);
            return true;
        case Qt::Key_Up:
            moveMark(-1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_list->currentItem())
                moveMark(1);
            chooseItem(m_list->currentItem());
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ShortcutAppPicker::choose(const DesktopEntryApplication &app)
{
    m_appPath = app.entryFile;
    m_face->setText(app.name);
    m_face->setAccessibleName(outsidetext::accessibleText(app.name));
    closePopup();
    Q_EMIT chosen(app);
}

void ShortcutAppPicker::browse()
{
    m_browsing = true;
    QPointer<ShortcutAppPicker> self(this);
    const QString file = m_chooseFile ? m_chooseFile() : QString();
    if (!self)
        return;
    m_browsing = false;
    Q_EMIT browseEnded();
    if (file.isEmpty())
        return;
    // Only a file the desktop reads as an application reaches the step.
    const std::optional<DesktopEntryApplication> entry = m_system.applicationEntry(file);
    if (!entry) {
        m_message->setText(QString::fromLatin1(kNotAnApplication));
        m_message->show();
        m_popup->show();
        return;
    }
    choose(*entry);
}

#include "moc_ShortcutAppPicker.cpp"
