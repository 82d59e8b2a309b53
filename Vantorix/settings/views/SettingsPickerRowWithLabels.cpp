#include "settings/views/SettingsPickerRowWithLabels.h"

#include "foundation/OutsideText.h"

#include "foundation/TranscriptionEngines.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <QSignalBlocker>
#include <QStandardItemModel>

SettingsPickerRowWithLabels::SettingsPickerRowWithLabels(const QString &title, QList<Option> options,
                                                         const QString &selection, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_title(new QLabel(title, this)), m_picker(new QComboBox(this)),
      m_reason(new QLabel(this))
{
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    for (const Option &option : std::as_const(m_options))
        m_picker->addItem(option.second, option.first);
    setSelection(selection);

    m_reason->setObjectName(QStringLiteral("settings-option-unavailable-reason"));
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setWordWrap(true);
    m_reason->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont small = m_reason->font();
    small.setPixelSize(12);
    m_reason->setFont(small);
    QPalette muted = m_reason->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    m_reason->setPalette(muted);
    m_reason->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_title);
    row->addStretch(1);
    row->addWidget(m_picker);
    layout->addLayout(row);
    layout->addWidget(m_reason);
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_options.size())
            Q_EMIT selectionChosen(m_options.at(index).first);
    });
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this] { showReason(); });
}

QString SettingsPickerRowWithLabels::title() const
{
    return m_title->text();
}
QString SettingsPickerRowWithLabels::selection() const
{
    return m_picker->currentData().toString();
}
QString SettingsPickerRowWithLabels::selectionName() const
{
    return m_picker->currentText();
}

void SettingsPickerRowWithLabels::setSelection(const QString &code)
{
    const QSignalBlocker block(m_picker);
    m_picker->setCurrentIndex(m_picker->findData(code));
}

void SettingsPickerRowWithLabels::setOptionEnabled(const QString &code, bool enabled)
{
    auto *model = qobject_cast<QStandardItemModel *>(m_picker->model());
    const int index = m_picker->findData(code);
    if (!model || index < 0)
        return;
    QStandardItem *item = model->item(index);
    item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
}

void SettingsPickerRowWithLabels::setOptionUnavailable(const QString &code, const QString &reason)
{
    auto *model = qobject_cast<QStandardItemModel *>(m_picker->model());
    const int index = m_picker->findData(code);
    if (!model || index < 0)
        return;
    setOptionEnabled(code, false);
    QStandardItem *item = model->item(index);
    const QString name = index < m_options.size() ? m_options.at(index).second : item->text();
    item->setText(transcriptionengines::notAvailableTitle(name));
    item->setToolTip(outsidetext::toolTip(transcriptionengines::notAvailableNote(reason)));
    m_unavailable.insert(code, reason);
    showReason();
}

void SettingsPickerRowWithLabels::showReason()
{
    const auto found = m_unavailable.constFind(selection());
    m_reason->setVisible(found != m_unavailable.constEnd());
    QString text = found != m_unavailable.constEnd() ? transcriptionengines::notAvailableNote(*found) : QString();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    m_reason->setText(text);
}

bool SettingsPickerRowWithLabels::isOptionEnabled(const QString &code) const
{
    auto *model = qobject_cast<QStandardItemModel *>(m_picker->model());
    const int index = m_picker->findData(code);
    return model && index >= 0 && model->item(index)->isEnabled();
}

#include "moc_SettingsPickerRowWithLabels.cpp"
