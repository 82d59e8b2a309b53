#include "shell/views/QuickSettingsView.h"

#include "hotkeys/views/ShortcutKeyButton.h"
#include "hotkeys/views/ShortcutKeyEditor.h"

#include "floatingbar/FloatingBarSettings.h"
#include "floatingbar/views/BarStyleChoice.h"

#include "shell/views/MenuLanguagesRow.h"
#include "shell/views/MenuPickerRow.h"
#include "shell/views/ModelTierPicker.h"

#include "shell/ShellSettings.h"

#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/TranscriptionPrompt.h"

#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QuickSettingsView::QuickSettingsView(ContentViewModel *viewModel, UserDefaults &defaults, QWidget *parent)
    : QWidget(parent), m_vm(viewModel), m_defaults(&defaults), m_tiers(new ModelTierPicker(defaults, this)),
      m_languages(new MenuLanguagesRow(this)), m_translation(new QCheckBox(this)), m_chatKey(new QLabel(this)),
      m_notchNote(new QLabel(this))
{
    m_chatKey->setTextFormat(Qt::PlainText);
    m_notchNote->setTextFormat(Qt::PlainText);
    MenuPickerRow::Options options;
    for (const auto &l : translationLanguages())
        options << qMakePair(l.first, l.second);
    m_translateTo = new MenuPickerRow(QStringLiteral("Translate to"), options, this);

    auto *column = new QVBoxLayout(this);
    m_column = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_tiers);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    column->addWidget(m_languages);
    auto *translationRow = new QHBoxLayout;
    auto *translationLabel = new QLabel(QStringLiteral("Translation"), this);
    translationLabel->setTextFormat(Qt::PlainText);
    translationRow->addWidget(translationLabel);
    translationRow->addStretch();
    m_translation->setAccessibleName(QStringLiteral("Translation"));
    translationRow->addWidget(m_translation);
    column->addLayout(translationRow);
    column->addWidget(m_translateTo);
    auto *chatRow = new QHBoxLayout;
    auto *chatLabel = new QLabel(QStringLiteral("Chat"), this);
    chatLabel->setTextFormat(Qt::PlainText);
    chatRow->addWidget(chatLabel);
    chatRow->addStretch();
    chatRow->addWidget(m_chatKey);
    column->addLayout(chatRow);
    m_chatRow = chatRow;
    auto *designHeading = new QLabel(QStringLiteral("Design"), this);
    designHeading->setTextFormat(Qt::PlainText);
    column->addWidget(designHeading);
    m_style = new BarStyleChoice(defaults, this);
    connect(m_style, &BarStyleChoice::placementChosen, this, &QuickSettingsView::setPlacement);
    auto *choices = new QHBoxLayout;
    choices->addWidget(m_style);
    choices->addStretch();
    column->addLayout(choices);
    m_notchNote->setText(
        QStringLiteral("Island needs a screen with a notch, and this desktop reports none: takes show in the "
                       "Floating bar here."));
    m_notchNote->setWordWrap(true);
    column->addWidget(m_notchNote);

    connect(m_tiers, &ModelTierPicker::tierSelected, this, [this](const QString &code) {
        if (m_vm)
            m_vm->preferences().setSelectedModel(code);
    });
    connect(m_languages, &MenuLanguagesRow::languagesChanged, this, [this](const QStringList &codes) {
        if (m_vm)
            m_vm->preferences().setDictationLanguages(codes);
    });
    m_languages->userLanguages = [this] { return userLanguages ? userLanguages() : QStringList(); };
    connect(m_translation, &QCheckBox::toggled, this, [this](bool on) {
        if (m_vm)
            m_vm->preferences().setTranslationEnabled(on);
        m_translateTo->setVisible(on);
    });
    connect(m_translateTo, &MenuPickerRow::picked, this, [this](const QString &code) {
        if (m_vm)
            m_vm->preferences().setSelectedTranslationLanguage(code);
    });
    refresh();
}

QString QuickSettingsView::barPlacement() const
{
    return settings::read(*m_defaults, floatingbarsettings::kPlacement);
}

bool QuickSettingsView::notchNoteShown() const
{
    return !m_notchNote->isHidden();
}

QList<QPushButton *> QuickSettingsView::designChoices() const
{
    return m_style->choices();
}

void QuickSettingsView::setPlacement(const QString &placement)
{
    settings::write(*m_defaults, floatingbarsettings::kPlacement, placement);
    if (refreshFloatingBar)
        refreshFloatingBar();
    if (showBarDemo)
        showBarDemo(2.2);
    if (showExampleCard)
        showExampleCard();
    refresh();
}

void QuickSettingsView::setChatKeys(VoiceHotkeyStore &store, bool editing)
{
    const bool on = !m_vm || m_vm->chatModeEnabled();
    if (!m_chatChip) {
        m_chatChip = new ShortcutKeyButton(VoiceHotkeyTarget::Chat,
                                           on ? std::optional<QString>(QStringLiteral("hold")) : std::nullopt, !on, 11,
                                           editing, store, this);
        m_chatKey->hide();
        m_chatRow->addWidget(m_chatChip);
        connect(m_chatChip, &ShortcutKeyButton::clicked, this, &QuickSettingsView::chatKeyClicked);
    }
    m_chatChip->setEditing(editing);
    if (editing && !m_chatEditor) {
        QPointer<ContentViewModel> vm = m_vm;
        ShortcutKeyEditor::Binding chatOn{[vm] { return !vm || vm->chatModeEnabled(); },
                                          [vm](bool value) {
                                              if (vm)
                                                  vm->preferences().setChatModeEnabled(value);
                                          }};
        m_chatEditor = new ShortcutKeyEditor(VoiceHotkeyTarget::Chat, chatOn, store, this);
        m_column->insertWidget(m_column->indexOf(m_chatRow) + 1, m_chatEditor);
        connect(m_chatEditor, &ShortcutKeyEditor::done, this, &QuickSettingsView::chatKeyEditorDone);
    } else if (!editing && m_chatEditor) {
        delete m_chatEditor;
        m_chatEditor = nullptr;
    }
}

void QuickSettingsView::refresh()
{
    if (m_vm) {
        m_tiers->setSelection(m_vm->selectedModel());
        m_languages->setSelection(m_vm->dictationLanguages());
        const QSignalBlocker block(m_translation);
        m_translation->setChecked(m_vm->translationEnabled());
        m_translateTo->setVisible(m_vm->translationEnabled());
        m_translateTo->setSelection(m_vm->selectedTranslationLanguage());
        m_chatKey->setText(m_vm->chatModeEnabled() ? QStringLiteral("hold chat key") : QStringLiteral("Off"));
        if (m_chatChip) {
            m_chatChip->setOff(!m_vm->chatModeEnabled());
            m_chatChip->setPrefix(m_vm->chatModeEnabled() ? std::optional<QString>(QStringLiteral("hold"))
                                                          : std::nullopt);
        }
    }
    const QString placement = barPlacement();
    m_style->refresh();
    const bool notch = screenHasNotch && screenHasNotch();
    m_notchNote->setHidden(!(placement == QLatin1String("notch") && !notch));
}

#include "moc_QuickSettingsView.cpp"
