#include "screenreader/views/ReadAloudSettingsSection.h"

#include "Lectorine/engine/ReaderSpeed.h"
#include "Lectorine/engine/ScreenReaderSettings.h"
#include "Lectorine/interface/ScreenReaderCenter.h"
#include "foundation/DetachedTask.h"
#include "screenreader/ReadAloudSettingsModel.h"
#include "settings/views/SettingsRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The section's texts: help texts at 12 points in the secondary style,
// row labels at 14 points, medium.
QLabel *helpText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel *rowLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(14);
    f.setWeight(QFont::Medium);
    label->setFont(f);
    return label;
}

// A red line at 12 points (the shortcut warning, the key's error).
QLabel *warningText(const QString &text, QWidget *parent)
{
    QLabel *label = helpText(text, parent);
    label->setForegroundRole(QPalette::WindowText);
    label->setStyleSheet(QStringLiteral("color: #d0302b;"));
    return label;
}

SettingsRow *switchRow(QVBoxLayout *column, const QString &title, const QString &subtitle, QWidget *parent)
{
    auto *row = new SettingsRow(title, subtitle, false, parent);
    column->addWidget(row);
    return row;
}

void fillVoices(QComboBox *box, const QList<QPair<QString, QString>> &options, const QString &value)
{
    const QSignalBlocker block(box);
    box->clear();
    for (const auto &o : options)
        box->addItem(o.first, o.second);
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

} // namespace

ReadAloudSettingsSection::ReadAloudSettingsSection(ScreenReaderSettings &settings, ScreenReaderCenter &center,
                                                   ReadAloudSettingsModel &model, QWidget *parent)
    : SettingsSection(QStringLiteral("Read Aloud"), parent), m_settings(settings), m_center(center), m_model(model)
{
    setObjectName(QStringLiteral("ReadAloudSettingsSection"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_enabled = switchRow(column, QStringLiteral("Read selected text in any app"),
                          QStringLiteral("Select text, then click Read aloud or press the shortcut; press it again to "
                                         "stop. The spoken word is marked where you selected it; double-click another "
                                         "word of it to go on from there. A small bar at the top of the screen has "
                                         "pause, the voice, the speed and stop."),
                          content);
    m_rest = new QWidget(content);
    auto *rest = new QVBoxLayout(m_rest);
    rest->setContentsMargins(0, 0, 0, 0);
    rest->setSpacing(16);
    column->addWidget(m_rest);
    m_deferral = helpText(QString(), m_rest);
    m_deferral->setObjectName(QStringLiteral("ReadAloudDeferral"));
    rest->addWidget(m_deferral);
    m_button = switchRow(rest, QStringLiteral("Show Read aloud beside a selection"),
                         QStringLiteral("Appears when a drag or Shift-click selects 20 words or more, and stays while "
                                        "they are selected, until the next click or key."),
                         m_rest);
    m_articles = switchRow(rest, QStringLiteral("Offer to read articles"),
                           QStringLiteral("In a browser, a page with an article of more than a hundred words gets a "
                                          "Read article button at its bottom right."),
                           m_rest);
    m_scroll = switchRow(rest, QStringLiteral("Scroll to follow the spoken word"),
                         QStringLiteral("The page scrolls to keep the word being read in view, and keeps still for a "
                                        "few seconds after you scroll."),
                         m_rest);

    auto *shortcutRow = new QHBoxLayout;
    QLabel *shortcutLabel = rowLabel(QStringLiteral("Shortcut"), m_rest);
    shortcutRow->addWidget(shortcutLabel);
    m_shortcut = new QComboBox(m_rest);
    m_shortcut->setObjectName(QStringLiteral("ReadAloudShortcut"));
    for (const ReaderShortcut s : readershortcut::all())
        m_shortcut->addItem(readershortcut::title(s), readershortcut::rawValue(s));
    m_shortcut->setFixedWidth(240);
    shortcutRow->addWidget(m_shortcut);
    shortcutRow->addStretch();
    rest->addLayout(shortcutRow);
    m_shortcutTaken = warningText(QStringLiteral("Another app is using that shortcut. Choose a different one."),
                                  m_rest);
    m_shortcutTaken->hide();
    rest->addWidget(m_shortcutTaken);

    auto *barRow = new QHBoxLayout;
    QLabel *readingBarLabel = rowLabel(QStringLiteral("Reading bar"), m_rest);
    barRow->addWidget(readingBarLabel);
    m_bar = new QComboBox(m_rest);
    m_bar->addItem(QStringLiteral("Top of the screen"), true);
    m_bar->addItem(QStringLiteral("Bottom"), false);
    m_bar->setFixedWidth(240);
    barRow->addWidget(m_bar);
    barRow->addStretch();
    rest->addLayout(barRow);

    auto *speedRow = new QHBoxLayout;
    QLabel *speedLabel = rowLabel(QStringLiteral("Speed"), m_rest);
    speedRow->addWidget(speedLabel);
    m_speed = new QSlider(Qt::Horizontal, m_rest);
    m_speed->setRange(2, 8); // quarter steps of 0.5 … 2.0
    m_speed->setFixedWidth(180);
    speedRow->addWidget(m_speed);
    m_speedLabel = helpText(QString(), m_rest);
    m_speedLabel->setWordWrap(false);
    m_speedLabel->setFixedWidth(44);
    m_speedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    speedRow->addWidget(m_speedLabel);
    speedRow->addStretch();
    rest->addLayout(speedRow);

    QLabel *greekVoiceLabel = rowLabel(QStringLiteral("Greek voice"), m_rest);
    rest->addWidget(greekVoiceLabel);
    m_greek = new QComboBox(m_rest);
    m_greek->setFixedWidth(300);
    rest->addWidget(m_greek);
    QLabel *englishVoiceLabel = rowLabel(QStringLiteral("English voice"), m_rest);
    rest->addWidget(englishVoiceLabel);
    m_english = new QComboBox(m_rest);
    m_english->setFixedWidth(300);
    rest->addWidget(m_english);

    m_inUse = helpText(QString(), m_rest);
    m_inUse->setObjectName(QStringLiteral("ReadAloudVoiceInUse"));
    rest->addWidget(m_inUse);
    QLabel *microsoftVoicesLabel = rowLabel(QStringLiteral("Microsoft voices"), m_rest);
    rest->addWidget(microsoftVoicesLabel);
    rest->addWidget(helpText(
        QStringLiteral("Where Microsoft Edge is installed, it reads aloud with its own Microsoft voices: Vantorix "
                       "starts a private, hidden copy of Edge when you read and closes it after ten idle minutes. "
                       "Without Edge, an Azure Speech key reads instead; without either, the local voice of this "
                       "computer reads."),
        m_rest));
    m_savedRow = new QWidget(m_rest);
    auto *saved = new QHBoxLayout(m_savedRow);
    saved->setContentsMargins(0, 0, 0, 0);
    m_savedText = helpText(QString(), m_savedRow);
    saved->addWidget(m_savedText, 1);
    auto *remove = new QPushButton(QStringLiteral("Remove Key"), m_savedRow);
    saved->addWidget(remove);
    rest->addWidget(m_savedRow);
    m_keyForm = new QWidget(m_rest);
    auto *form = new QVBoxLayout(m_keyForm);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(helpText(QStringLiteral("Azure Speech, optional: paste the key and region of your Azure Speech "
                                            "resource (Azure portal › Keys and Endpoint). The key stays in your "
                                            "keyring."),
                             m_keyForm));
    auto *fields = new QHBoxLayout;
    fields->setSpacing(8);
    m_key = new QLineEdit(m_keyForm);
    m_key->setObjectName(QStringLiteral("ReadAloudKey"));
    m_key->setPlaceholderText(QStringLiteral("Key"));
    m_key->setEchoMode(QLineEdit::Password);
    m_region = new QLineEdit(m_keyForm);
    m_region->setObjectName(QStringLiteral("ReadAloudRegion"));
    m_region->setPlaceholderText(QStringLiteral("Region"));
    m_region->setFixedWidth(130);
    m_save = new QPushButton(QStringLiteral("Save"), m_keyForm);
    m_save->setObjectName(QStringLiteral("ReadAloudSaveKey"));
    fields->addWidget(m_key, 1);
    fields->addWidget(m_region);
    fields->addWidget(m_save);
    form->addLayout(fields);
    rest->addWidget(m_keyForm);
    m_message = warningText(QString(), m_rest);
    m_message->setObjectName(QStringLiteral("ReadAloudMessage"));
    rest->addWidget(m_message);
    // Without the desktop's accessibility no other application's text can
    // be read: the button turns it on (there is no system pane to open).
    m_access = new QWidget(m_rest);
    m_access->setObjectName(QStringLiteral("ReadAloudAccess"));
    auto *access = new QHBoxLayout(m_access);
    access->setContentsMargins(0, 0, 0, 0);
    access->addWidget(helpText(QStringLiteral("Needs Accessibility permission to read the selection."), m_access), 1);
    auto *openAccess = new QPushButton(QStringLiteral("Open Settings"), m_access);
    openAccess->setObjectName(QStringLiteral("ReadAloudOpenAccess"));
    access->addWidget(openAccess);
    rest->addWidget(m_access);
    connect(openAccess, &QPushButton::clicked, this, [this] { m_center.openAccessibilitySettings(); });

    connect(m_enabled, &SettingsRow::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_settings.setEnabled(on);
    });
    connect(m_button, &SettingsRow::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_settings.setShowsButton(on);
    });
    connect(m_articles, &SettingsRow::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_settings.setOffersArticles(on);
    });
    connect(m_scroll, &SettingsRow::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_settings.setAutoScroll(on);
    });
    connect(m_shortcut, &QComboBox::currentIndexChanged, this, [this] {
        if (const auto s = readershortcut::fromRawValue(m_shortcut->currentData().toString()); s && !m_refreshing)
            m_settings.setShortcut(*s);
    });
    connect(m_bar, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_refreshing)
            m_settings.setBarAtTop(m_bar->currentData().toBool());
    });
    connect(m_speed, &QSlider::valueChanged, this, [this](int quarters) {
        if (!m_refreshing)
            m_settings.setSpeed(quarters * readerspeed::kStep);
    });
    connect(m_greek, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_refreshing)
            m_model.setVoiceValue(QStringLiteral("el"), m_greek->currentData().toString());
    });
    connect(m_english, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_refreshing)
            m_model.setVoiceValue(QStringLiteral("en"), m_english->currentData().toString());
    });
    connect(m_key, &QLineEdit::textEdited, this, [this](const QString &t) { m_model.setAzureKey(t); });
    connect(m_region, &QLineEdit::textEdited, this, [this](const QString &t) { m_settings.setAzureRegion(t); });
    connect(m_save, &QPushButton::clicked, this,
            [this] { startDetached(m_model.saveAzureKey(), QStringLiteral("[ReadAloudSettingsSection] save key")); });
    connect(remove, &QPushButton::clicked, this, [this] {
        startDetached(m_model.removeAzureKey(), QStringLiteral("[ReadAloudSettingsSection] remove key"));
    });
    connect(&m_model, &ReadAloudSettingsModel::changed, this, &ReadAloudSettingsSection::refresh);
    connect(&m_settings, &ScreenReaderSettings::enabledChanged, this, &ReadAloudSettingsSection::refresh);
    connect(&m_settings, &ScreenReaderSettings::speedChanged, this, &ReadAloudSettingsSection::refresh);
    connect(&m_settings, &ScreenReaderSettings::hasAzureKeyChanged, this, &ReadAloudSettingsSection::refresh);
    connect(&m_center, &ScreenReaderCenter::keyRefused, this, [this] { m_shortcutTaken->show(); });
    connect(&m_center, &ScreenReaderCenter::barStateChanged, this, &ReadAloudSettingsSection::refresh);
    connect(&m_center, &ScreenReaderCenter::trustChanged, this, &ReadAloudSettingsSection::refresh);
    setContent(content);
    refresh();
}

void ReadAloudSettingsSection::showEvent(QShowEvent *event)
{
    SettingsSection::showEvent(event);
    m_center.refreshTrust();
    startDetached(m_model.refreshAzureKey(), QStringLiteral("[ReadAloudSettingsSection] key"));
}

void ReadAloudSettingsSection::refresh()
{
    m_refreshing = true;
    m_enabled->setOn(m_settings.enabled());
    m_rest->setVisible(m_settings.enabled());
    m_access->setVisible(!m_center.trusted());
    const std::optional<QString> deferring = m_center.deferringTo();
    m_deferral->setText(deferring ? *deferring
                                + QStringLiteral(" is open and reads selected text for now, with these same "
                                                 "settings. Vantorix takes over when it quits.")
                                  : QString());
    m_deferral->setVisible(deferring.has_value());
    m_button->setOn(m_settings.showsButton());
    m_articles->setOn(m_settings.offersArticles());
    m_scroll->setOn(m_settings.autoScroll());
    m_shortcut->setCurrentIndex(m_shortcut->findData(readershortcut::rawValue(m_settings.shortcut())));
    if (m_center.keyHeld() || m_settings.shortcut() == ReaderShortcut::Off)
        m_shortcutTaken->hide();
    m_bar->setCurrentIndex(m_settings.barAtTop() ? 0 : 1);
    m_speed->setValue(int(std::lround(readerspeed::clamped(m_settings.speed()) / readerspeed::kStep)));
    m_speedLabel->setText(readerspeed::label(m_settings.speed()));
    fillVoices(m_greek, m_model.voiceOptions(QStringLiteral("el")), m_model.voiceValue(QStringLiteral("el")));
    fillVoices(m_english, m_model.voiceOptions(QStringLiteral("en")), m_model.voiceValue(QStringLiteral("en")));
    m_inUse->setText(m_model.voiceInUse());
    m_savedRow->setVisible(m_settings.hasAzureKey());
    m_savedText->setText(m_model.savedKeyText());
    m_keyForm->setVisible(!m_settings.hasAzureKey());
    if (m_key->text() != m_model.azureKey())
        m_key->setText(m_model.azureKey());
    if (!m_region->hasFocus())
        m_region->setText(m_settings.azureRegion());
    m_save->setText(m_model.saveTitle());
    m_save->setEnabled(m_model.canSave());
    m_message->setText(m_model.azureMessage());
    m_message->setVisible(!m_model.azureMessage().isEmpty());
    m_refreshing = false;
}

#include "moc_ReadAloudSettingsSection.cpp"
