#include "voicecommands/views/VoiceCommandsSection.h"

#include "settings/views/SettingsRow.h"
#include "settings/views/WrappedLabel.h"
#include "voicecommands/VoiceCommandsSetup.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel *voiceCommandsNote(const QString &text, QWidget *parent)
{
    auto *label = new WrappedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

const QString kSwitchSubtitle = QStringLiteral("When no text field has the focus, a spoken command is carried out "
                                               "instead of typed.");

} // namespace

VoiceCommandsSection::VoiceCommandsSection(VoiceCommandsSetup &setup, QWidget *parent)
    : SettingsSection(QStringLiteral("Voice Commands"), parent), m_setup(setup)
{
    setObjectName(QStringLiteral("settings-voice-commands"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(voiceCommandsNote(
        QStringLiteral("Say what to do instead of what to type, such as \"open Firefox\", or say \"command mode\" "
                       "to give one command after another. Tallyform tells what you meant."),
        content));

    m_switch = new SettingsRow(QStringLiteral("Voice commands"), kSwitchSubtitle, setup.routingOn(), content);
    m_switch->setObjectName(QStringLiteral("voice-commands-switch"));
    connect(m_switch, &SettingsRow::toggled, this, [this](bool on) { m_setup.setRoutingOn(on); });
    column->addWidget(m_switch);

    auto *folderTitle = new QLabel(QStringLiteral("Tallyform key folder"), content);
    folderTitle->setTextFormat(Qt::PlainText);
    column->addWidget(folderTitle);
    auto *folderRow = new QHBoxLayout;
    folderRow->setSpacing(8);
    m_folder = new QLineEdit(QDir::toNativeSeparators(setup.folder()), content);
    m_folder->setObjectName(QStringLiteral("voice-commands-folder"));
    m_folder->setAccessibleName(QStringLiteral("Tallyform key folder"));
    folderTitle->setBuddy(m_folder);
    connect(m_folder, &QLineEdit::editingFinished, this, [this] { m_setup.setFolder(m_folder->text()); });
    folderRow->addWidget(m_folder, 1);
    auto *choose = new QPushButton(QStringLiteral("Choose…"), content);
    choose->setObjectName(QStringLiteral("voice-commands-choose-folder"));
    connect(choose, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Tallyform key folder"),
                                                                 m_setup.folder());
        if (!chosen.isEmpty())
            m_setup.setFolder(chosen);
    });
    folderRow->addWidget(choose);
    column->addLayout(folderRow);

    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    m_status = new WrappedLabel(QString(), content);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(QStringLiteral("voice-commands-status"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusRow->addWidget(m_status, 1);
    auto *again = new QPushButton(QStringLiteral("Check Again"), content);
    again->setObjectName(QStringLiteral("voice-commands-check-again"));
    connect(again, &QPushButton::clicked, this, [this] { m_setup.recheck(); });
    statusRow->addWidget(again, 0, Qt::AlignTop);
    column->addLayout(statusRow);

    setContent(content);
    connect(&setup, &VoiceCommandsSetup::changed, this, &VoiceCommandsSection::refresh);
    refresh();
    setup.recheck();
}

void VoiceCommandsSection::refresh()
{
    m_switch->setOn(m_setup.routingOn());
    m_switch->setSubtitle(m_setup.switchWarning().value_or(kSwitchSubtitle));
    const QString folder = QDir::toNativeSeparators(m_setup.folder());
    if (!m_folder->hasFocus() && m_folder->text() != folder)
        m_folder->setText(folder);
    m_status->setText(m_setup.status());
}

#include "moc_VoiceCommandsSection.cpp"
