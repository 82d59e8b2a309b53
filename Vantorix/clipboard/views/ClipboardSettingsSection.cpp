#include "clipboard/views/ClipboardSettingsSection.h"

#include "clipboard/ClipboardSettingsText.h"
#include "clipboard/views/PanelGlyph.h"

#include "Holdwell/store/ClipboardManager.h"
#include "hotkeys/HotkeyRecorder.h"
#include "hotkeys/views/HotkeyRecorderView.h"
#include "insertion/AppSettings.h"
#include "settings/components/views/AppNameIcon.h"
#include "settings/views/SettingsRow.h"
#include "settings/views/SettingsSwitch.h"

#include "platform/KeyNames.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kAppIconSide = 28;
constexpr double kSiteIconSide = 18;
constexpr int kSiteIconFrame = 22;

QLabel *textLabel(const QString &text, int pixels, bool secondary, QWidget *parent, bool medium = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(pixels);
    if (medium)
        f.setWeight(QFont::Medium);
    label->setFont(f);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A button's symbol, drawn at 14 points for screens up to twice as dense.
QIcon glyphIcon(panelglyph::Glyph glyph, const QColor &color)
{
    constexpr int kSide = 14;
    constexpr qreal kScale = 2;
    QPixmap pixmap(QSize(kSide, kSide) * kScale);
    pixmap.setDevicePixelRatio(kScale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    panelglyph::paint(p, QRectF(0, 0, kSide, kSide), glyph, color, 1.4);
    p.end();
    return QIcon(pixmap);
}

QWidget *titled(const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(textLabel(title, 14, false, box, true));
    column->addWidget(textLabel(subtitle, 12, true, box));
    return box;
}

} // namespace

ClipboardSettingsSection::ClipboardSettingsSection(AppSettings &settings, ClipboardManager &manager,
                                                   HotkeyRecorder &recorder, Actions actions, AppIconLookup *icons,
                                                   SiteFavicon *favicons, QWidget *parent)
    : SettingsSection(QStringLiteral("Clipboard History"), parent), m_settings(settings), m_manager(manager),
      m_icons(icons), m_favicons(favicons)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    AppSettings *s = &m_settings;
    const auto addRow = [&](const QString &title, const QString &subtitle, bool on, std::function<void(bool)> write) {
        auto *row = new SettingsRow(title, subtitle, on, content);
        connect(row, &SettingsRow::toggled, row, [write = std::move(write)](bool value) { write(value); });
        column->addWidget(row);
        m_rows << row;
    };
    addRow(QStringLiteral("Enable Clipboard History"),
           QStringLiteral("Store clipboard history locally on this computer only"), s->clipboardHistoryEnabled(),
           [s](bool on) { s->setClipboardHistoryEnabled(on); });
    addRow(QStringLiteral("Auto-paste"),
           QStringLiteral("Paste the selected clipboard item into the previously active app"), s->autoPaste(),
           [s](bool on) { s->setAutoPaste(on); });
    addRow(QStringLiteral("Auto-Enter after dictation"),
           QStringLiteral("Automatically press Return after Vantorix pastes transcribed text in selected apps"),
           s->autoSubmitEnabled(), [s](bool on) { s->setAutoSubmitEnabled(on); });
    m_autoEnter = new QWidget(content);
    m_autoEnterLayout = new QVBoxLayout(m_autoEnter);
    m_autoEnterLayout->setContentsMargins(0, 4, 0, 4);
    m_autoEnterLayout->setSpacing(10);
    column->addWidget(m_autoEnter);
    addRow(QStringLiteral("Show Media Bar"), QStringLiteral("Display recent files and images in a floating bar"),
           s->showMediaBar(), [s](bool on) { s->setShowMediaBar(on); });
    addRow(QStringLiteral("Clear History on Quit"),
           QStringLiteral("Delete local clipboard history when Vantorix quits"), s->clearHistoryOnQuit(),
           [s](bool on) { s->setClearHistoryOnQuit(on); });

    // The item cap.
    auto *maxRow = new QWidget(content);
    auto *maxLayout = new QHBoxLayout(maxRow);
    maxLayout->setContentsMargins(0, 4, 0, 4);
    maxLayout->addWidget(titled(QStringLiteral("Maximum Items"),
                                QStringLiteral("Choose how many clipboard entries Vantorix keeps locally"), maxRow),
                         1);
    m_maxItems = new QComboBox(maxRow);
    m_maxItems->setFixedWidth(120);
    for (int choice : clipboardsettingstext::maxItemChoices())
        m_maxItems->addItem(QString::number(choice), choice);
    maxLayout->addWidget(m_maxItems);
    column->addWidget(maxRow);
    connect(m_maxItems, &QComboBox::activated, this,
            [this, s](int index) { s->setMaxHistoryItems(m_maxItems->itemData(index).toInt()); });

    // The history key.
    auto *keyBlock = new QWidget(content);
    auto *keyColumn = new QVBoxLayout(keyBlock);
    keyColumn->setContentsMargins(0, 4, 0, 4);
    keyColumn->setSpacing(8);
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(titled(QStringLiteral("Clipboard Shortcut"),
                             QStringLiteral("Set the shortcut for the clipboard history panel"), keyBlock),
                      1);
    keyRow->addWidget(new HotkeyRecorderView(recorder, keyBlock));
    keyColumn->addLayout(keyRow);
    keyColumn->addWidget(
        textLabel(QStringLiteral("Clipboard AI uses the fixed shortcut %1.")
                      .arg(keynames::chord({keynames::super(), keynames::shift(), QStringLiteral("C")})),
                  12, true, keyBlock));
    column->addWidget(keyBlock);

    // The panels' buttons.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_openPanel = new QPushButton(QStringLiteral("Open Clipboard Panel"), content);
    m_openAI = new QPushButton(QStringLiteral("Open AI Panel"), content);
    const QColor symbolColor = palette().color(QPalette::ButtonText);
    m_openPanel->setIcon(glyphIcon(panelglyph::Glyph::Clipboard, symbolColor));
    m_openAI->setIcon(glyphIcon(panelglyph::Glyph::Sparkle, symbolColor));
    buttons->addWidget(m_openPanel);
    buttons->addWidget(m_openAI);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(m_openPanel, &QPushButton::clicked, this, [show = actions.showHistoryPanel] {
        if (show)
            show();
    });
    connect(m_openAI, &QPushButton::clicked, this, [show = actions.showAIPanel] {
        if (show)
            show();
    });
    column->addWidget(
        textLabel(QStringLiteral("Clipboard history stays local and is not synced to the Vantorix database."), 12, true,
                  content));
    m_storageNotice = textLabel(QString(), 12, false, content);
    m_storageNotice->setTextFormat(Qt::PlainText);
    column->addWidget(m_storageNotice);
    setContent(content);

    connect(s, &AppSettings::clipboardHistoryEnabledChanged, this, &ClipboardSettingsSection::sync);
    connect(s, &AppSettings::autoPasteChanged, this, &ClipboardSettingsSection::sync);
    connect(s, &AppSettings::showMediaBarChanged, this, &ClipboardSettingsSection::sync);
    connect(s, &AppSettings::clearHistoryOnQuitChanged, this, &ClipboardSettingsSection::sync);
    connect(s, &AppSettings::maxHistoryItemsChanged, this, &ClipboardSettingsSection::sync);
    connect(s, &AppSettings::autoSubmitEnabledChanged, this, &ClipboardSettingsSection::sync);
    connect(s, &AppSettings::autoSubmitAppNamesChanged, this, &ClipboardSettingsSection::rebuildAutoEnter);
    connect(s, &AppSettings::autoSubmitSitesChanged, this, &ClipboardSettingsSection::rebuildAutoEnter);
    connect(&m_manager, &ClipboardManager::itemsChanged, this, &ClipboardSettingsSection::rebuildAutoEnter);
    connect(&m_manager, &ClipboardManager::storageErrorChanged, this, &ClipboardSettingsSection::sync);
    // Auto Enter offers the applications of the history's items.
    m_manager.open();
    sync();
}

SettingsRow *ClipboardSettingsSection::row(const QString &title) const
{
    for (SettingsRow *r : m_rows)
        if (r->title() == title)
            return r;
    return nullptr;
}

QString ClipboardSettingsSection::storageNotice() const
{
    return m_storageNotice->isHidden() ? QString() : m_storageNotice->text();
}

void ClipboardSettingsSection::sync()
{
    if (m_storageNotice) {
        const QString notice = m_manager.storageError();
        m_storageNotice->setText(notice);
        m_storageNotice->setHidden(notice.isEmpty());
    }
    const bool on = m_settings.clipboardHistoryEnabled();
    row(QStringLiteral("Enable Clipboard History"))->setOn(on);
    row(QStringLiteral("Auto-paste"))->setOn(m_settings.autoPaste());
    row(QStringLiteral("Auto-Enter after dictation"))->setOn(m_settings.autoSubmitEnabled());
    row(QStringLiteral("Show Media Bar"))->setOn(m_settings.showMediaBar());
    row(QStringLiteral("Clear History on Quit"))->setOn(m_settings.clearHistoryOnQuit());
    const int index = m_maxItems->findData(int(m_settings.maxHistoryItems()));
    m_maxItems->setCurrentIndex(index);
    m_openPanel->setEnabled(on);
    m_openAI->setEnabled(on);
    rebuildAutoEnter();
}

void ClipboardSettingsSection::rebuildAutoEnter()
{
    // Rebuilt whole: the rows sit in nested layouts, which do not own them.
    for (QWidget *child : m_autoEnter->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->deleteLater();
    while (QLayoutItem *item = m_autoEnterLayout->takeAt(0))
        delete item;
    m_autoEnter->setVisible(m_settings.autoSubmitEnabled());
    if (!m_settings.autoSubmitEnabled())
        return;
    m_autoEnterLayout->addWidget(titled(
        QStringLiteral("Auto-Enter apps"),
        QStringLiteral("Select which apps should receive Return after dictation paste — useful for chat and messaging "
                       "apps."),
        m_autoEnter));
    const QList<AutoSubmitAppOption> options = AppSettings::autoSubmitAppOptions(m_manager.items(),
                                                                                 m_settings.autoSubmitAppNames());
    if (options.isEmpty())
        m_autoEnterLayout->addWidget(
            textLabel(QStringLiteral("Copy something in an app to make it appear here."), 12, true, m_autoEnter));
    AppSettings *s = &m_settings;
    for (const AutoSubmitAppOption &option : options) {
        auto *row = new SettingsRow(option.appName, clipboardsettingstext::usageText(option.usageCount),
                                    AppSettings::containsApp(option.appName, m_settings.autoSubmitAppNames()),
                                    m_autoEnter);
        row->setObjectName(QStringLiteral("auto-enter-app"));
        if (m_icons) {
            auto *icon = new AppNameIcon(option.appName, kAppIconSide, *m_icons, m_favicons, row);
            icon->setObjectName(QStringLiteral("app-icon"));
            if (auto *line = qobject_cast<QHBoxLayout *>(row->layout()))
                line->insertWidget(0, icon, 0, Qt::AlignVCenter);
        }
        const QString name = option.appName;
        connect(row, &SettingsRow::toggled, row, [s, name](bool on) { s->setAutoSubmitForApp(on, name); });
        m_autoEnterLayout->addWidget(row);
    }
    const QStringList sites = m_settings.autoSubmitSites();
    if (sites.isEmpty())
        return;
    m_autoEnterLayout->addWidget(textLabel(QStringLiteral("Sites"), 13, false, m_autoEnter, true));
    for (const QString &site : sites) {
        auto *card = new QWidget(m_autoEnter);
        card->setObjectName(QStringLiteral("auto-enter-site"));
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(10, 10, 10, 10);
        line->setSpacing(10);
        if (m_icons) {
            // The site's name finds the application it belongs to where there
            // is one, else the site's favicon, else its coloured initial.
            auto *frame = new QWidget(card);
            frame->setFixedWidth(kSiteIconFrame);
            auto *centred = new QHBoxLayout(frame);
            centred->setContentsMargins(0, 0, 0, 0);
            auto *icon = new AppNameIcon(site, kSiteIconSide, *m_icons, m_favicons, frame);
            icon->setObjectName(QStringLiteral("site-icon"));
            centred->addWidget(icon, 0, Qt::AlignCenter);
            line->addWidget(frame);
        }
        line->addWidget(titled(site, QStringLiteral("Any browser tab on this site"), card), 1);
        auto *remove = new QPushButton(QStringLiteral("Remove"), card);
        remove->setFlat(true);
        connect(remove, &QPushButton::clicked, card,
                [s, site] { s->setAutoSubmitForSiteOf(false, QStringLiteral("https://") + site); });
        line->addWidget(remove);
        m_autoEnterLayout->addWidget(card);
    }
}

QStringList ClipboardSettingsSection::autoEnterTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_autoEnterLayout->count(); ++i) {
        QWidget *part = m_autoEnterLayout->itemAt(i)->widget();
        if (!part)
            continue;
        if (auto *label = qobject_cast<QLabel *>(part))
            texts << label->text();
        for (QLabel *label : part->findChildren<QLabel *>())
            texts << label->text();
    }
    return texts;
}

bool ClipboardSettingsSection::setApplicationEnabled(const QString &appName, bool on)
{
    for (int i = 0; i < m_autoEnterLayout->count(); ++i) {
        auto *row = qobject_cast<SettingsRow *>(m_autoEnterLayout->itemAt(i)->widget());
        if (row && row->title() == appName) {
            if (row->isOn() != on)
                row->switchButton()->click();
            return true;
        }
    }
    return false;
}

#include "moc_ClipboardSettingsSection.cpp"
