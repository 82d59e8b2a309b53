#include "shortcuts/views/ShortcutAppPicker.h"

#include "shortcuts/InstalledApplications.h"
#include "shortcuts/ShortcutPickers.h"

#include "foundation/DetachedTask.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

ShortcutAppPicker::ShortcutAppPicker(SystemControl &system, QString appName, QString appPath,
                                     std::function<QString()> chooseFile, QWidget *parent)
    : QPushButton(appName.isEmpty() ? QStringLiteral("Pick an app\u2026") : appName, parent), m_system(system),
      m_appPath(std::move(appPath)), m_chooseFile(std::move(chooseFile))
{
    setAccessibleName(text());
    setMinimumHeight(30);
    setStyleSheet(QStringLiteral("text-align: left; padding: 4px 10px;"));
    connect(this, &QPushButton::clicked, this, &ShortcutAppPicker::openPopup);
}

void ShortcutAppPicker::openPopup()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setAttribute(Qt::WA_DeleteOnClose);
    m_popup->setAccessibleName(QStringLiteral("Pick an application"));
    m_popup->setFixedWidth(320);
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_search = new QLineEdit(m_popup);
    m_search->setPlaceholderText(QStringLiteral("Search installed apps\u2026"));
    m_search->setAccessibleName(QStringLiteral("Search installed apps"));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    auto *browseRow = new QHBoxLayout;
    browseRow->setContentsMargins(12, 6, 12, 6);
    auto *browse = new QPushButton(QStringLiteral("Browse\u2026"), m_popup);
    browse->setFlat(true);
    browseRow->addWidget(browse);
    browseRow->addStretch(1);
    layout->addLayout(browseRow);
    m_message = new QLabel(m_popup);
    m_message->setContentsMargins(12, 0, 12, 6);
    m_message->hide();
    layout->addWidget(m_message);
    m_list = new QListWidget(m_popup);
    m_list->setMaximumHeight(340);
    m_list->setIconSize(QSize(24, 24));
    layout->addWidget(m_list);
    connect(m_search, &QLineEdit::textChanged, this, &ShortcutAppPicker::refill);
    connect(browse, &QPushButton::clicked, this, &ShortcutAppPicker::browse);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int index = item->data(Qt::UserRole).toInt();
        if (index >= 0 && index < m_apps.size())
            choose(m_apps.at(index));
    });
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
                if (picker->m_popup)
                    picker->refill();
            }(self, system),
            QStringLiteral("[ShortcutAppPicker] scan"));
    }
    refill();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_search->setFocus();
}

void ShortcutAppPicker::refill()
{
    if (!m_list)
        return;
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
            item->setSelected(true);
    }
}

void ShortcutAppPicker::choose(const DesktopEntryApplication &app)
{
    m_appPath = app.entryFile;
    setText(app.name);
    setAccessibleName(app.name);
    if (m_popup)
        m_popup->close();
    Q_EMIT chosen(app);
}

void ShortcutAppPicker::browse()
{
    QPointer<QFrame> popup = m_popup;
    if (popup)
        popup->hide();
    const QString file = m_chooseFile ? m_chooseFile() : QString();
    if (file.isEmpty()) {
        if (popup)
            popup->close();
        return;
    }
    // Only a file the desktop reads as an application reaches the step.
    const std::optional<DesktopEntryApplication> entry = m_system.applicationEntry(file);
    if (!entry) {
        if (popup) {
            m_message->setText(QString::fromLatin1(kNotAnApplication));
            m_message->show();
            popup->show();
        }
        setToolTip(QString::fromLatin1(kNotAnApplication));
        return;
    }
    choose(*entry);
}

#include "moc_ShortcutAppPicker.cpp"
