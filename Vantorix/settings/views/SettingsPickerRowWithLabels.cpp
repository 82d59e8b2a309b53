#include "settings/views/SettingsPickerRowWithLabels.h"

#include "foundation/TranscriptionEngines.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStandardItemModel>

SettingsPickerRowWithLabels::SettingsPickerRowWithLabels(const QString &title, QList<Option> options,
                                                         const QString &selection, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_title(new QLabel(title, this)), m_picker(new QComboBox(this))
{
    m_title->setTextFormat(Qt::PlainText);
    QFont font = m_title->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    for (const Option &option : std::as_const(m_options))
        m_picker->addItem(option.second, option.first);
    setSelection(selection);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addStretch(1);
    layout->addWidget(m_picker);
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_options.size())
            Q_EMIT selectionChosen(m_options.at(index).first);
    });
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
    item->setText(transcriptionengines::notAvailableTitle(name, reason));
    item->setToolTip(transcriptionengines::notAvailableNote(reason));
}

bool SettingsPickerRowWithLabels::isOptionEnabled(const QString &code) const
{
    auto *model = qobject_cast<QStandardItemModel *>(m_picker->model());
    const int index = m_picker->findData(code);
    return model && index >= 0 && model->item(index)->isEnabled();
}

#include "moc_SettingsPickerRowWithLabels.cpp"
