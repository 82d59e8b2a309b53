#include "hotkeys/views/VoiceHotkeysSettingsSection.h"

#include "platform/KeyNames.h"

#include "hotkeys/HotkeySettings.h"
#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/VoiceHotkeysSettingsModel.h"
#include "hotkeys/VoiceTakeModel.h"
#include "hotkeys/views/ShortcutKeyButton.h"
#include "hotkeys/views/ShortcutKeyEditor.h"
#include "settings/views/SettingsPickerRowWithLabels.h"
#include "settings/views/SettingsSection.h"
#include "settings/views/WrappedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel *textLabel(const QString &text, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent)
{
    auto *label = new WrappedLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}
} // namespace

VoiceHotkeysSettingsSection::VoiceHotkeysSettingsSection(VoiceHotkeyStore &store, VoiceTakeModel &viewModel,
                                                         QWidget *parent)
    : QWidget(parent), m_model(new VoiceHotkeysSettingsModel(store, viewModel, this)), m_store(store),
      m_viewModel(viewModel), m_section(new SettingsSection(QStringLiteral("Voice Shortcuts"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);
    connect(m_model, &VoiceHotkeysSettingsModel::changed, this, [this] { rebuild(); });
    rebuild();
}

QWidget *VoiceHotkeysSettingsSection::row(VoiceHotkeyTarget target, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, -5, 4);
    layout->setSpacing(16);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(textLabel(VoiceHotkeysSettingsModel::title(target), 14, QFont::Medium, false, row));
    texts->addWidget(textLabel(VoiceHotkeysSettingsModel::description(target), 12, QFont::Normal, true, row));
    layout->addLayout(texts, 1);
    const bool off = m_model->isOff(target);
    auto *button = new ShortcutKeyButton(target, off ? std::nullopt : std::optional<QString>(QStringLiteral("hold")),
                                         off, 13, m_model->editingKeys() == target, m_store, row);
    button->setObjectName(QStringLiteral("keys-") + voiceHotkeyTargetWord(target));
    connect(button, &ShortcutKeyButton::clicked, m_model, [this, target] { m_model->toggleEditing(target); });
    layout->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

void VoiceHotkeysSettingsSection::rebuild()
{
    if (QWidget *old = m_section->content()) {
        // The old editor lets go of the keys now, not when it is deleted.
        for (ShortcutKeyEditor *e : old->findChildren<ShortcutKeyEditor *>())
            e->removeKeyMonitor();
        old->hide();
    }
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(
        textLabel(QStringLiteral("Hold the keys to record and let go to finish. Click the keys to change them."), 12,
                  QFont::Normal, true, content));

    for (VoiceHotkeyTarget target : kAllVoiceHotkeyTargets) {
        layout->addWidget(row(target, content));
        if (m_model->editingKeys() != target)
            continue;
        std::optional<ShortcutKeyEditor::Binding> binding;
        if (target == VoiceHotkeyTarget::Chat)
            binding = ShortcutKeyEditor::Binding{[this] { return m_viewModel.chatModeEnabled(); },
                                                 [this](bool on) { m_viewModel.setChatModeEnabled(on); }};
        else if (target == VoiceHotkeyTarget::Translate)
            binding = ShortcutKeyEditor::Binding{[this] { return m_model->translateEnabled(); },
                                                 [this](bool on) { m_model->setTranslateShortcutEnabled(on); }};
        auto *editor = new ShortcutKeyEditor(target, binding, m_store, content);
        connect(editor, &ShortcutKeyEditor::done, m_model, &VoiceHotkeysSettingsModel::stopEditingKeys,
                Qt::QueuedConnection);
        layout->addWidget(editor);
    }

    if (m_model->translateEnabled()) {
        auto *from = new SettingsPickerRowWithLabels(QStringLiteral("From"), VoiceHotkeysSettingsModel::fromOptions(),
                                                     m_model->translateFrom(), content);
        from->setObjectName(QStringLiteral("translate-from"));
        connect(from, &SettingsPickerRowWithLabels::selectionChosen, m_model, [this](const QString &code) {
            m_model->saveTranslateLanguage(code, hotkeysettings::translateShortcutFrom.name);
        });
        auto *to = new SettingsPickerRowWithLabels(QStringLiteral("To"), VoiceHotkeysSettingsModel::toOptions(),
                                                   m_model->translateTo(), content);
        to->setObjectName(QStringLiteral("translate-to"));
        connect(to, &SettingsPickerRowWithLabels::selectionChosen, m_model, [this](const QString &code) {
            m_model->saveTranslateLanguage(code, hotkeysettings::translateShortcutTo.name);
        });
        layout->addWidget(from);
        layout->addWidget(to);
    }
    if (m_model->showsResetButton()) {
        auto *reset = new QPushButton(QStringLiteral("Reset to %1 keys").arg(keynames::functionStandIn()), content);
        reset->setObjectName(QStringLiteral("reset-fn-keys"));
        connect(reset, &QPushButton::clicked, m_model, &VoiceHotkeysSettingsModel::resetToFnKeys, Qt::QueuedConnection);
        layout->addWidget(reset, 0, Qt::AlignLeft);
    }
    m_section->setContent(content);
}

ShortcutKeyButton *VoiceHotkeysSettingsSection::button(VoiceHotkeyTarget target) const
{
    QWidget *content = m_section->content();
    return content ? content->findChild<ShortcutKeyButton *>(QStringLiteral("keys-") + voiceHotkeyTargetWord(target))
                   : nullptr;
}

ShortcutKeyEditor *VoiceHotkeysSettingsSection::editor() const
{
    QWidget *content = m_section->content();
    return content ? content->findChild<ShortcutKeyEditor *>() : nullptr;
}

SettingsPickerRowWithLabels *VoiceHotkeysSettingsSection::fromPicker() const
{
    QWidget *content = m_section->content();
    return content ? content->findChild<SettingsPickerRowWithLabels *>(QStringLiteral("translate-from")) : nullptr;
}

SettingsPickerRowWithLabels *VoiceHotkeysSettingsSection::toPicker() const
{
    QWidget *content = m_section->content();
    return content ? content->findChild<SettingsPickerRowWithLabels *>(QStringLiteral("translate-to")) : nullptr;
}

QPushButton *VoiceHotkeysSettingsSection::resetButton() const
{
    QWidget *content = m_section->content();
    return content ? content->findChild<QPushButton *>(QStringLiteral("reset-fn-keys")) : nullptr;
}

void VoiceHotkeysSettingsSection::hideEvent(QHideEvent *event)
{
    m_model->stopEditingKeys();
    QWidget::hideEvent(event);
}

#include "moc_VoiceHotkeysSettingsSection.cpp"
