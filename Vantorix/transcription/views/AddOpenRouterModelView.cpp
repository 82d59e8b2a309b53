#include "transcription/views/AddOpenRouterModelView.h"
#include "foundation/DetachedTask.h"
#include "transcription/OpenRouterTranscription.h"
#include "transcription/TranscriptionSettings.h"

#include "insertion/AppSettings.h"
#include "foundation/StrictJson.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include "platform/UserDefaults.h"

AddOpenRouterModel::AddOpenRouterModel(const TranscriptionServices &services, QNetworkAccessManager *nam, OnAdd onAdd,
                                       std::function<void()> onClose, QObject *parent)
    : QObject(parent), m_s(services), m_nam(nam), m_onAdd(std::move(onAdd)), m_onClose(std::move(onClose))
{}

void AddOpenRouterModel::setModelID(const QString &id)
{
    m_modelID = id;
    Q_EMIT changed();
}

bool AddOpenRouterModel::canSubmit() const
{
    return !m_checking && !m_modelID.trimmed().isEmpty();
}

QString AddOpenRouterModel::submitTitle() const
{
    return m_checking ? QStringLiteral("Checking…") : QStringLiteral("Add & Select");
}

void AddOpenRouterModel::close()
{
    if (m_onClose)
        m_onClose();
    else
        Q_EMIT dismissRequested();
}

void AddOpenRouterModel::submit()
{
    if (!canSubmit())
        return;
    m_checking = true;
    Q_EMIT changed();
    startDetached(runCheck(QPointer<AddOpenRouterModel>(this), ++m_generation, m_modelID),
                  QStringLiteral("[AddOpenRouterModel] check"));
}

void AddOpenRouterModel::cancel()
{
    sheetHidden();
    close();
}

void AddOpenRouterModel::sheetHidden()
{
    if (!m_checking)
        return;
    ++m_generation;
    m_checking = false;
    Q_EMIT changed();
}

QCoro::Task<void> AddOpenRouterModel::runCheck(QPointer<AddOpenRouterModel> self, quint64 generation, QString id)
{
    auto current = [&] { return self && self->m_generation == generation; };
    QString failure;
    try {
        const TranscriptionServices s = self->m_s;
        const auto key = OpenRouterTranscription::loadKey(s.secrets);
        if (!key)
            throw OpenRouterTranscription::Failure(QStringLiteral("Save your OpenRouter key in Settings first."));
        const auto entry = co_await OpenRouterCustomModels::checkTranscriptionModel(*self->m_nam, s.settings,
                                                                                    s.scheduler, id);
        if (!current())
            co_return; // cancelled: nothing saved, nothing said
        OpenRouterCustomModels::add(entry.id, entry.name, s.settings, s.notifications);
        s.settings.setBool(transcriptionsettings::kOpenRouterDirectEnabled.name, true);
        s.appSettings.setAgentASREngine(QStringLiteral("server"));
        s.appSettings.save();
        self->m_checking = false;
        Q_EMIT self->changed();
        if (self->m_onAdd)
            self->m_onAdd(entry);
        self->close();
        co_return;
    } catch (const OpenRouterTranscription::Failure &f) {
        failure = f.message();
    } catch (const json::DecodingError &e) {
        failure = e.message();
    }
    if (!current())
        co_return;
    self->m_errorMessage = failure;
    self->m_checking = false;
    Q_EMIT self->changed();
}

// --- widget ---------------------------------------------------------------

AddOpenRouterModelWidget::AddOpenRouterModelWidget(AddOpenRouterModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_field(new QLineEdit(this)), m_error(new QLabel(this)),
      m_add(new QPushButton(this))
{
    setFixedWidth(420);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto *title = new QLabel(QStringLiteral("Add OpenRouter model"), this);
    title->setTextFormat(Qt::PlainText);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.4);
    title->setFont(tf);
    column->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("Paste a transcription model ID from OpenRouter. It will use your saved "
                                           "key for dictation."),
                            this);
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint);
    m_field->setPlaceholderText(QStringLiteral("qwen/qwen3-asr-1.7b"));
    m_field->setObjectName(QStringLiteral("custom-openrouter-model-id"));
    column->addWidget(m_field);
    auto *link = new QLabel(this);
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    const QString models = OpenRouterTranscription::origin(model->services().settings)
        + QStringLiteral("/models?output_modalities=transcription");
    link->setText(QStringLiteral("<a href=\"%1\">Browse transcription models</a>").arg(models.toHtmlEscaped()));
    column->addWidget(link);
    m_error->setTextFormat(Qt::PlainText); // OpenRouter's text is never markup
    m_error->setWordWrap(true);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_error->setPalette(red);
    column->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(cancel);
    m_add->setDefault(true);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    connect(m_field, &QLineEdit::textChanged, model, &AddOpenRouterModel::setModelID);
    connect(m_field, &QLineEdit::returnPressed, model, &AddOpenRouterModel::submit);
    connect(cancel, &QPushButton::clicked, model, &AddOpenRouterModel::cancel);
    connect(m_add, &QPushButton::clicked, model, &AddOpenRouterModel::submit);
    connect(model, &AddOpenRouterModel::changed, this, &AddOpenRouterModelWidget::refresh);
    refresh();
}

AddOpenRouterModelWidget *AddOpenRouterModelWidget::present(const TranscriptionServices &services,
                                                            QNetworkAccessManager *nam, AddOpenRouterModel::OnAdd onAdd)
{
    auto *sheetModel = new AddOpenRouterModel(services, nam, std::move(onAdd));
    auto *sheet = new AddOpenRouterModelWidget(sheetModel);
    sheetModel->setParent(sheet);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheetModel, &AddOpenRouterModel::dismissRequested, sheet, &QWidget::close);
    sheet->show();
    return sheet;
}

void AddOpenRouterModelWidget::refresh()
{
    if (m_field->text() != m_model->modelID())
        m_field->setText(m_model->modelID());
    m_error->setText(m_model->errorMessage());
    m_error->setVisible(!m_model->errorMessage().isEmpty());
    m_add->setText(QString(m_model->submitTitle()).replace(QLatin1Char('&'), QStringLiteral("&&"))); // not a mnemonic
    m_add->setEnabled(m_model->canSubmit());
}

void AddOpenRouterModelWidget::hideEvent(QHideEvent *)
{
    m_model->sheetHidden();
}

#include "moc_AddOpenRouterModelView.cpp"
