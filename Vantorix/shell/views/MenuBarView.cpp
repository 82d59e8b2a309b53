#include "shell/views/MenuBarView.h"

#include "shell/views/FocusRing.h"
#include "shell/views/FooterView.h"
#include "shell/views/LastDictationRow.h"
#include "shell/views/PopoverWindow.h"
#include "shell/views/QuickSettingsView.h"
#include "shell/views/StatusIconArt.h"

#include "shell/PopoverRules.h"

#include "hotkeys/views/ShortcutKeyButton.h"
#include "hotkeys/views/ShortcutKeyEditor.h"

#include "pipeline/ContentViewModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

MenuBarView::MenuBarView(ContentViewModel *viewModel, UserDefaults &defaults, Scheduler &scheduler,
                         std::function<void()> onOpenDesktopWindow, QWidget *parent)
    : QWidget(parent), m_vm(viewModel), m_defaults(defaults), m_scheduler(scheduler),
      m_onOpenDesktopWindow(std::move(onOpenDesktopWindow))
{
    setFixedWidth(340);
    m_focusRing = new FocusRing(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_vm) {
        for (auto signal :
             {&ContentViewModel::userEmailChanged, &ContentViewModel::accessibilityGrantedChanged,
              &ContentViewModel::isRecordingChanged, &ContentViewModel::transcriptionTextChanged,
              &ContentViewModel::selectedModelChanged, &ContentViewModel::dictationLanguagesChanged,
              &ContentViewModel::translationEnabledChanged, &ContentViewModel::selectedTranslationLanguageChanged,
              &ContentViewModel::chatModeEnabledChanged})
            connect(m_vm, signal, this, [this] {
                // Nothing is laid out before the popover first opens (its
                // opening builds the content as it stands then): the launch
                // lays out no text.
                if (m_content)
                    rebuild();
            });
    }
}

QString MenuBarView::structureKey() const
{
    const bool signedIn = isSignedIn && isSignedIn();
    if (!signedIn || !m_vm)
        return QStringLiteral("out");
    return QStringLiteral("in:%1:%2:%3:%4")
        .arg(m_vm->accessibilityGranted())
        .arg(m_vm->isRecording())
        .arg(popoverrules::lastDictationText(m_vm->transcriptionText()).has_value())
        .arg(m_editingKeys ? int(*m_editingKeys) : -1);
}

void MenuBarView::toggleDictationKeyEditing()
{
    if (m_editingKeys == VoiceHotkeyTarget::Dictation)
        m_editingKeys.reset();
    else
        m_editingKeys = VoiceHotkeyTarget::Dictation;
    rebuild();
}

void MenuBarView::toggleChatKeyEditing()
{
    if (m_editingKeys == VoiceHotkeyTarget::Chat)
        m_editingKeys.reset();
    else
        m_editingKeys = VoiceHotkeyTarget::Chat;
    rebuild();
}

void MenuBarView::stopEditingKeys()
{
    if (!m_editingKeys)
        return;
    m_editingKeys.reset();
    rebuild();
}

void MenuBarView::rebuild()
{
    const QString key = structureKey();
    if (key == m_structure && m_content) {
        refreshValues();
        return;
    }
    m_structure = key;
    delete m_content;
    m_lastDictation = nullptr;
    m_quick = nullptr;
    m_footer = nullptr;
    m_signIn = nullptr;
    m_keyChip = nullptr;
    m_keyEditor = nullptr;
    m_content = new QWidget(this);
    layout()->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(10);
    m_signedIn = key != QLatin1String("out");
    m_banner = false;
    m_listening = false;
    const QPixmap icon = QPixmap::fromImage(statusiconart::statusBarIcon(48));
    if (!m_signedIn) {
        auto *image = new QLabel(m_content);
        image->setTextFormat(Qt::PlainText);
        image->setPixmap(icon);
        column->addWidget(image, 0, Qt::AlignHCenter);
        auto *title = new QLabel(QStringLiteral("Vantorix"), m_content);
        title->setTextFormat(Qt::PlainText);
        QFont f = title->font();
        f.setPointSizeF(f.pointSizeF() * 1.4);
        f.setBold(true);
        title->setFont(f);
        column->addWidget(title, 0, Qt::AlignHCenter);
        auto *signInLabel = new QLabel(QStringLiteral("Sign in to start dictating."), m_content);
        signInLabel->setTextFormat(Qt::PlainText);
        column->addWidget(signInLabel, 0, Qt::AlignHCenter);
        auto *button = new QPushButton(QStringLiteral("Sign In"), m_content);
        button->setDefault(true);
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_onOpenDesktopWindow)
                m_onOpenDesktopWindow();
        });
        m_signIn = button;
        column->addWidget(button);
        finishRebuild();
        return;
    }
    // Header
    auto *header = new QHBoxLayout;
    auto *image = new QLabel(m_content);
    image->setTextFormat(Qt::PlainText);
    image->setPixmap(QPixmap::fromImage(statusiconart::statusBarIcon(32)));
    header->addWidget(image);
    auto *title = new QLabel(QStringLiteral("<b>Vantorix</b>"), m_content);
    title->setTextFormat(Qt::RichText);
    header->addWidget(title);
    header->addStretch();
    m_listening = m_vm->isRecording();
    if (m_listening) {
        auto *listeningLabel = new QLabel(QString::fromUtf8("● Listening"), m_content);
        listeningLabel->setTextFormat(Qt::PlainText);
        header->addWidget(listeningLabel);
    } else if (hotkeys) {
        m_keyChip = new ShortcutKeyButton(VoiceHotkeyTarget::Dictation, QStringLiteral("hold"), false, 11,
                                          m_editingKeys == VoiceHotkeyTarget::Dictation, *hotkeys, m_content);
        connect(m_keyChip, &ShortcutKeyButton::clicked, this, [this] {
            // The chip goes with the content it rebuilds.
            QMetaObject::invokeMethod(
                this, [this] { toggleDictationKeyEditing(); }, Qt::QueuedConnection);
        });
        header->addWidget(m_keyChip);
    } else {
        auto *holdDictationLabel = new QLabel(QStringLiteral("hold dictation key"), m_content);
        holdDictationLabel->setTextFormat(Qt::PlainText);
        header->addWidget(holdDictationLabel);
    }
    column->addLayout(header);
    if (m_editingKeys == VoiceHotkeyTarget::Dictation && hotkeys) {
        auto *editor = new ShortcutKeyEditor(VoiceHotkeyTarget::Dictation, std::nullopt, *hotkeys, m_content);
        connect(editor, &ShortcutKeyEditor::done, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { stopEditingKeys(); }, Qt::QueuedConnection);
        });
        m_keyEditor = editor;
        column->addWidget(editor);
    }
    // Accessibility banner
    if (!m_vm->accessibilityGranted()) {
        m_banner = true;
        auto *banner = new QWidget(m_content);
        banner->setStyleSheet(QStringLiteral("background: rgba(255,149,0,0.12); border: 1px solid rgba(255,149,0,0.5);"
                                             " border-radius: 8px;"));
        auto *row = new QHBoxLayout(banner);
        auto *texts = new QVBoxLayout;
        auto *accessibilityLabel = new QLabel(QStringLiteral("<b>Accessibility Required</b>"), banner);
        accessibilityLabel->setTextFormat(Qt::RichText);
        texts->addWidget(accessibilityLabel);
        auto *neededToLabel = new QLabel(QStringLiteral("Needed to paste transcriptions"), banner);
        neededToLabel->setTextFormat(Qt::PlainText);
        texts->addWidget(neededToLabel);
        row->addLayout(texts);
        row->addStretch();
        auto *open = new QPushButton(QStringLiteral("Open Settings"), banner);
        connect(open, &QPushButton::clicked, this, [this] {
            if (openAccessibilityHelp)
                openAccessibilityHelp();
        });
        row->addWidget(open);
        column->addWidget(banner);
        m_vm->refreshAccessibilityStatus();
    }
    if (const auto text = popoverrules::lastDictationText(m_vm->transcriptionText())) {
        m_lastDictation = new LastDictationRow(m_scheduler, m_content);
        m_lastDictation->setText(*text);
        column->addWidget(m_lastDictation);
    }
    m_quick = new QuickSettingsView(m_vm, m_defaults, m_content);
    if (configureQuickSettings)
        configureQuickSettings(m_quick);
    if (hotkeys) {
        m_quick->setChatKeys(*hotkeys, m_editingKeys == VoiceHotkeyTarget::Chat);
        connect(m_quick, &QuickSettingsView::chatKeyClicked, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { toggleChatKeyEditing(); }, Qt::QueuedConnection);
        });
        connect(m_quick, &QuickSettingsView::chatKeyEditorDone, this, [this] {
            QMetaObject::invokeMethod(
                this, [this] { stopEditingKeys(); }, Qt::QueuedConnection);
        });
    }
    m_quick->refresh();
    column->addWidget(m_quick);
    m_footer = new FooterView(m_onOpenDesktopWindow, versionString, m_content);
    connect(m_footer, &FooterView::quitRequested, this, &MenuBarView::quitRequested);
    column->addWidget(m_footer);
    finishRebuild();
}

void MenuBarView::finishRebuild()
{
    // Content made while the popover is open is shown at once.
    if (isVisible())
        m_content->show();
    adjustSize();
    if (window() != this)
        PopoverWindow::fitToContent(window());
}

void MenuBarView::refreshValues()
{
    if (!m_vm || !m_signedIn)
        return;
    if (m_lastDictation) {
        if (const auto text = popoverrules::lastDictationText(m_vm->transcriptionText()))
            m_lastDictation->setText(*text);
    }
    if (m_quick)
        m_quick->refresh();
}

#include "moc_MenuBarView.cpp"
