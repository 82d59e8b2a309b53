#include "transcription/views/OpenRouterSettingsSection.h"

#include "foundation/OutsideText.h"

#include "api/APISettings.h"
#include "foundation/DetachedTask.h"
#include "transcription/TranscriptionSettings.h"
#include "transcription/views/AddOpenRouterModelView.h"
#include "transcription/OpenRouterTranscription.h"
#include "transcription/TranscriptionModelCatalog.h"

#include "insertion/AppSettings.h"

#include "platform/NotificationCenter.h"
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include "platform/UserDefaults.h"

OpenRouterSettingsSectionModel::OpenRouterSettingsSectionModel(const TranscriptionServices &services,
                                                               QNetworkAccessManager *nam,
                                                               TranscriptionModelCatalog *catalog, QObject *parent)
    : QObject(parent), m_s(services), m_nam(nam), m_catalog(catalog)
{
    m_s.notifications.observe(OpenRouterCustomModels::didChangeNotification, this, [this] { Q_EMIT changed(); });
}

bool OpenRouterSettingsSectionModel::enabled() const
{
    return m_s.settings.boolValue(transcriptionsettings::kOpenRouterDirectEnabled.name);
}

void OpenRouterSettingsSectionModel::setEnabled(bool on)
{
    const bool was = enabled();
    settings::write(m_s.settings, transcriptionsettings::kOpenRouterDirectEnabled, on);
    if (on != was)
        directToggleChanged(on);
    Q_EMIT changed();
}

QString OpenRouterSettingsSectionModel::customJSON() const
{
    return settings::read(m_s.settings, transcriptionsettings::kCustomOpenRouterModels);
}

QList<OpenRouterCustomModels::Entry> OpenRouterSettingsSectionModel::customModels() const
{
    if (customJSON() == QLatin1String("[]"))
        return {};
    return OpenRouterCustomModels::load(m_s.settings);
}

void OpenRouterSettingsSectionModel::setKey(const QString &key)
{
    m_key = key;
    Q_EMIT changed();
}

void OpenRouterSettingsSectionModel::setAddingModel(bool adding)
{
    m_addingModel = adding;
    Q_EMIT changed();
}

void OpenRouterSettingsSectionModel::setTakeActive(bool active)
{
    m_takeActive = active;
    Q_EMIT changed();
}

QString OpenRouterSettingsSectionModel::keyPlaceholder() const
{
    return m_hasKey ? QStringLiteral("Key saved in Keychain. Enter a replacement")
                    : QStringLiteral("OpenRouter API key");
}

QString OpenRouterSettingsSectionModel::saveTitle() const
{
    return m_busy ? QStringLiteral("Checking…") : QStringLiteral("Save & Enable");
}

bool OpenRouterSettingsSectionModel::canSave() const
{
    return !m_busy && !m_key.trimmed().isEmpty();
}
bool OpenRouterSettingsSectionModel::canUseSavedKey() const
{
    return m_hasKey && !m_busy;
}

void OpenRouterSettingsSectionModel::refreshHasKey()
{
    m_hasKey = OpenRouterTranscription::loadKey(m_s.secrets).has_value();
    Q_EMIT changed();
}

void OpenRouterSettingsSectionModel::finish(const QString &message)
{
    m_message = message;
    m_busy = false;
    Q_EMIT changed();
}

void OpenRouterSettingsSectionModel::saveAndEnable()
{
    if (!canSave())
        return;
    const QString trimmed = m_key.trimmed();
    m_busy = true;
    Q_EMIT changed();
    startDetached(runSave(QPointer<OpenRouterSettingsSectionModel>(this), trimmed),
                  QStringLiteral("[OpenRouterSettingsSection] save"));
}

QCoro::Task<void> OpenRouterSettingsSectionModel::runSave(QPointer<OpenRouterSettingsSectionModel> self, QString key)
{
    QString failure;
    try {
        co_await OpenRouterTranscription::testKey(*self->m_nam, self->m_s.settings, self->m_s.scheduler, key);
        if (!self)
            co_return;
        OpenRouterTranscription::saveKey(self->m_s.secrets, key);
    } catch (const OpenRouterTranscription::Failure &f) {
        failure = f.message();
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        self->finish(failure);
        co_return;
    }
    self->m_hasKey = true;
    self->m_key.clear();
    self->setEnabled(true);
    if (self->m_catalog)
        self->m_catalog->resetSelectedModel();
    self->finish(QStringLiteral("Key verified and saved in Keychain. MAI is selected."));
}

void OpenRouterSettingsSectionModel::testSavedKey()
{
    if (!canUseSavedKey())
        return;
    m_busy = true;
    Q_EMIT changed();
    startDetached(runTest(QPointer<OpenRouterSettingsSectionModel>(this)),
                  QStringLiteral("[OpenRouterSettingsSection] key test"));
}

QCoro::Task<void> OpenRouterSettingsSectionModel::runTest(QPointer<OpenRouterSettingsSectionModel> self)
{
    const auto key = OpenRouterTranscription::loadKey(self->m_s.secrets);
    if (!key) {
        self->finish(QStringLiteral("No saved key found."));
        co_return;
    }
    QString message = QStringLiteral("OpenRouter key is valid.");
    try {
        co_await OpenRouterTranscription::testKey(*self->m_nam, self->m_s.settings, self->m_s.scheduler, *key);
    } catch (const OpenRouterTranscription::Failure &f) {
        message = f.message();
    }
    if (self)
        self->finish(message);
}

void OpenRouterSettingsSectionModel::removeKey()
{
    try {
        OpenRouterTranscription::deleteKey(m_s.secrets, m_s.settings);
    } catch (const OpenRouterTranscription::Failure &f) {
        m_message = f.message();
        Q_EMIT changed();
        return;
    }
    m_hasKey = false;
    m_message = QStringLiteral("Key removed. Dictation uses Vantorix.");
    Q_EMIT changed(); // the switch is off: deleteKey() cleared it
}

void OpenRouterSettingsSectionModel::directToggleChanged(bool on)
{
    if (!on)
        return;
    m_s.appSettings.setAgentASREngine(QStringLiteral("server"));
    m_s.appSettings.save();
}

void OpenRouterSettingsSectionModel::removeCustomModel(const QString &id)
{
    OpenRouterCustomModels::remove(id, m_s.settings, m_s.notifications);
}

void OpenRouterSettingsSectionModel::selectAddedModel(const OpenRouterCustomModels::Entry &entry)
{
    if (m_catalog)
        m_catalog->setSelectedModel(entry.id);
    UserDefaults &d = m_s.settings;
    d.setString(apisettings::kSelectedModel.name, entry.id);
    d.setBool(apisettings::kUserOverrodeSelectedModel.name, true);
}

// --- widget ---------------------------------------------------------------

OpenRouterSettingsSectionWidget::OpenRouterSettingsSectionWidget(OpenRouterSettingsSectionModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_keyField(new QLineEdit(this)), m_save(new QPushButton(this)),
      m_test(new QPushButton(QStringLiteral("Test Saved Key"), this)),
      m_remove(new QPushButton(QStringLiteral("Remove Key"), this)),
      m_switch(new QCheckBox(QStringLiteral("Use my OpenRouter key for dictation"), this)), m_message(new QLabel(this)),
      m_addModel(new QPushButton(QStringLiteral("Add Model…"), this)), m_rows(new QVBoxLayout)
{
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("OPENROUTER"), this);
    title->setTextFormat(Qt::PlainText);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSize(13);
    title->setFont(tf);
    title->setForegroundRole(QPalette::PlaceholderText);
    outer->addWidget(title);
    auto *card = new QFrame(this);
    card->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);

    auto *explanation = new QLabel(
        QStringLiteral("Use your own key for MAI and GPT dictation directly from this computer. Add "
                       "other OpenRouter transcription models below. These models run in "
                       "the cloud. Voice chat uses Vantorix."),
        card);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(explanation);
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setObjectName(QStringLiteral("openrouter-api-key"));
    column->addWidget(m_keyField);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_test);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    column->addLayout(buttons);
    column->addWidget(m_switch);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    column->addWidget(m_message);
    auto *manage = new QLabel(card);
    manage->setTextFormat(Qt::RichText);
    manage->setOpenExternalLinks(true);
    manage->setText(QStringLiteral("<a href=\"%1/settings/keys\">Manage OpenRouter keys</a>")
                        .arg(OpenRouterTranscription::origin(model->services().settings).toHtmlEscaped()));
    column->addWidget(manage);
    auto *line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    auto *header = new QHBoxLayout;
    auto *headline = new QLabel(QStringLiteral("Custom transcription models"), card);
    headline->setTextFormat(Qt::PlainText);
    QFont hf = headline->font();
    hf.setBold(true);
    headline->setFont(hf);
    header->addWidget(headline);
    header->addStretch();
    header->addWidget(m_addModel);
    column->addLayout(header);
    column->addLayout(m_rows);
    auto *note = new QLabel(QStringLiteral("Only models that support transcription can be added. Temporary busy "
                                           "responses are retried up to twice."),
                            card);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(note);

    connect(m_keyField, &QLineEdit::textEdited, model, &OpenRouterSettingsSectionModel::setKey);
    connect(m_save, &QPushButton::clicked, model, &OpenRouterSettingsSectionModel::saveAndEnable);
    connect(m_test, &QPushButton::clicked, model, &OpenRouterSettingsSectionModel::testSavedKey);
    connect(m_remove, &QPushButton::clicked, model, &OpenRouterSettingsSectionModel::removeKey);
    connect(m_switch, &QCheckBox::clicked, model, &OpenRouterSettingsSectionModel::setEnabled);
    connect(m_addModel, &QPushButton::clicked, model, [model] { model->setAddingModel(true); });
    connect(model, &OpenRouterSettingsSectionModel::changed, this, &OpenRouterSettingsSectionWidget::refresh);
    refresh();
}

void OpenRouterSettingsSectionWidget::showEvent(QShowEvent *)
{
    m_model->refreshHasKey();
}

void OpenRouterSettingsSectionWidget::refresh()
{
    setEnabled(m_model->sectionEnabled());
    if (m_keyField->text() != m_model->key())
        m_keyField->setText(m_model->key());
    m_keyField->setPlaceholderText(m_model->keyPlaceholder());
    m_save->setText(QString(m_model->saveTitle()).replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_save->setEnabled(m_model->canSave());
    m_test->setEnabled(m_model->canUseSavedKey());
    m_remove->setEnabled(m_model->canUseSavedKey());
    m_switch->setChecked(m_model->enabled());
    m_switch->setEnabled(m_model->canUseSavedKey());
    m_addModel->setEnabled(m_model->canUseSavedKey());
    m_message->setText(m_model->message());
    m_message->setVisible(!m_model->message().isEmpty());

    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QLayout *l = item->layout()) {
            while (QLayoutItem *child = l->takeAt(0)) {
                delete child->widget();
                delete child;
            }
        }
        delete item->widget();
        delete item;
    }
    for (const auto &entry : m_model->customModels()) {
        auto *row = new QHBoxLayout;
        auto *text = new QLabel(this);
        text->setTextFormat(Qt::PlainText);
        text->setText(entry.name + QLatin1Char('\n') + entry.id);
        row->addWidget(text);
        row->addStretch();
        auto *remove = new QPushButton(QStringLiteral("Remove"), this);
        remove->setAccessibleName(outsidetext::accessibleText(QStringLiteral("Remove ") + entry.name));
        connect(remove, &QPushButton::clicked, m_model,
                [model = m_model, id = entry.id] { model->removeCustomModel(id); });
        row->addWidget(remove);
        m_rows->addLayout(row);
    }

    if (m_model->addingModel() && !m_sheet) {
        m_sheet = AddOpenRouterModelWidget::present(
            m_model->services(), m_model->network(),
            [model = m_model](const OpenRouterCustomModels::Entry &e) { model->selectAddedModel(e); });
        connect(m_sheet, &QObject::destroyed, this, [this] {
            m_sheet = nullptr;
            m_model->setAddingModel(false);
        });
    }
}

#include "moc_OpenRouterSettingsSection.cpp"
