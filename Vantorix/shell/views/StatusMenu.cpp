#include "shell/views/StatusMenu.h"

#include "foundation/OutsideText.h"

#include "hotkeys/VoiceHotkeyStore.h"
#include "hotkeys/views/ShortcutKeycaps.h"

#include "platform/desktop/AppIcons.h"

#include "shell/views/ModelStopsMenuView.h"

#include "shell/AppInfo.h"
#include "foundation/TranscriptionEngines.h"
#include "shell/ShellSettings.h"

#include "audio/UnsentRecordings.h"
#include "insertion/AppSettings.h"
#include "pipeline/ContentViewModel.h"
#include "pipeline/DictationPreferences.h"
#include "pipeline/PipelineSettings.h"
#include "transcription/views/AddOpenRouterModelView.h"
#include "transcription/DictationLanguages.h"
#include "transcription/views/TranscriptionModelPicker.h"

#include "platform/UserDefaults.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

namespace {
// The program's own icons for the menu's symbols: every desktop theme has them.
const QHash<QString, QString> &statusMenuIcons()
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("exclamationmark.triangle.fill"), QLatin1String(appicons::kWarning)},
        {QStringLiteral("stop.circle.fill"), QLatin1String(appicons::kStop)},
        {QStringLiteral("power"), QLatin1String(appicons::kQuit)},
        {QStringLiteral("arrow.clockwise"), QLatin1String(appicons::kRefresh)},
        {QStringLiteral("arrow.down.circle"), QLatin1String(appicons::kUpdate)},
        {QStringLiteral("globe"), QLatin1String(appicons::kGlobe)},
        {QStringLiteral("macwindow"), QLatin1String(appicons::kWindow)},
        {QStringLiteral("arrow.clockwise.icloud"), QLatin1String(appicons::kRefresh)},
        {QStringLiteral("character.bubble"), QStringLiteral("vantorix-symbol-quote")},
        {QStringLiteral("cpu"), QStringLiteral("vantorix-symbol-brain")},
        {QStringLiteral("waveform"), QStringLiteral("vantorix-symbol-waveform")},
        {QStringLiteral("person.crop.circle.badge.checkmark"), QStringLiteral("vantorix-symbol-person")},
        {QStringLiteral("mic.badge.plus"), QStringLiteral("vantorix-symbol-speaker")},
        {QStringLiteral("sparkles"), QStringLiteral("vantorix-symbol-sparkles")},
        {QStringLiteral("list.bullet.rectangle"), QStringLiteral("vantorix-symbol-listbullet")},
        {QStringLiteral("scope"), QStringLiteral("vantorix-symbol-hand")},
        {QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("vantorix-symbol-bubbles")},
        {QStringLiteral("rectangle.on.rectangle"), QStringLiteral("vantorix-symbol-clipboard")},
    };
    return icons;
}
// The menu's key equivalents (Ctrl+Q) while it is open. Qt matches an
// action's shortcut against the window it is in; an item of a menu that
// pops up by itself is in none, so its shortcut is only shown: the menu's
// keys are matched here. Down and Up step over the rows that are widgets
// (the header, the model's stops), which show no highlight: the first Down
// of a menu the pointer is not over lands on the header otherwise, and
// nothing seems to happen.
class StatusMenuKeyEquivalents : public QObject {
public:
    explicit StatusMenuKeyEquivalents(QMenu *menu) : QObject(menu), m_menu(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_menu || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!m_stepping && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            // Qt's own step (it never opens a sub-menu), again while it lands on a widget.
            m_stepping = true;
            QKeyEvent step(QEvent::KeyPress, key->key(), key->modifiers());
            for (qsizetype i = 0; i < m_menu->actions().size(); ++i) {
                QCoreApplication::sendEvent(m_menu, &step);
                if (!m_menu || !qobject_cast<QWidgetAction *>(m_menu->activeAction()))
                    break;
            }
            m_stepping = false;
            return true;
        }
        if (!(key->modifiers() & Qt::ControlModifier))
            return false;
        const QKeySequence pressed(key->keyCombination());
        for (QAction *action : m_menu->actions()) {
            if (action->isEnabled() && !action->shortcut().isEmpty()
                && action->shortcut().matches(pressed) == QKeySequence::ExactMatch) {
                // As a click on the item does: the menu goes, then the item runs.
                const QPointer<QAction> chosen(action);
                m_menu->hide();
                if (chosen)
                    chosen->trigger();
                if (m_menu)
                    m_menu->close();
                return true;
            }
        }
        return false;
    }

private:
    QPointer<QMenu> m_menu;
    bool m_stepping = false;
};

} // namespace

QIcon StatusMenu::iconFor(const QString &symbol)
{
    const auto it = statusMenuIcons().constFind(symbol);
    return it == statusMenuIcons().constEnd() ? QIcon() : appicons::icon(*it);
}

QStringList StatusMenu::symbols()
{
    return statusMenuIcons().keys();
}

StatusMenu::StatusMenu(ContentViewModel *viewModel, StatusMenuActions actions, Services services, QObject *parent)
    : QObject(parent), m_services(services), m_vm(viewModel), m_actions(std::move(actions))
{}

StatusMenuState StatusMenu::currentState() const
{
    StatusMenuState s;
    UserDefaults &defaults = m_services.transcription.settings;
    s.signedIn = isSignedIn && isSignedIn();
    s.accessibilityTrusted = !accessibilityTrusted || accessibilityTrusted();
    s.callSeconds = callSeconds ? callSeconds() : std::nullopt;
    s.unsentCount = int(m_services.unsent.pendingTakes().size());
    s.serviceUnreachable = serviceUnreachable && serviceUnreachable();
    s.commandModeActive = commandModeActive && commandModeActive();
    s.agentEnabled = m_services.transcription.appSettings.agentCommandEnabled();
    s.showChatHub = shellsettings::read(defaults, shellsettings::showChatHub);
    s.version = AppInfo::current().shortVersion();
    if (updatesOffReason)
        s.updatesOffReason = updatesOffReason();
    if (m_vm) {
        for (const TranscriptionModel &m :
             TranscriptionModelPickerModel::mergedModels(m_vm->preferences().catalog().availableModels(), defaults))
            s.models << StatusMenuState::Model{m.code, m.shortName.value_or(m.name), m.description};
        s.selectedModel = m_vm->selectedModel();
        s.dictationLanguages = m_vm->dictationLanguages();
        s.translationEnabled = m_vm->translationEnabled();
        s.translationLanguage = m_vm->selectedTranslationLanguage();
    }
    s.engine = m_services.transcription.appSettings.agentASREngine();
    if (engineUnavailableReason)
        for (const auto &e : transcriptionengines::all())
            if (const QString reason = engineUnavailableReason(e.first); !reason.isEmpty())
                s.enginesUnavailable.insert(e.first, reason);
    s.userLanguages = normalizedLanguageCodes(QLocale::system().uiLanguages()) + keyboardInputSourceLanguages();
    return s;
}

QMenu *StatusMenu::makeMenu()
{
    QPointer<StatusMenu> self(this);
    StatusMenuHandlers h;
    h.openAccessibilityHelp = openAccessibilityHelp;
    h.stopCallRecording = stopCallRecording;
    UnsentRecordings *unsent = &m_services.unsent;
    h.retryUnsent = [unsent] { unsent->retryNow(); };
    h.selectModel = [self](const QString &code) {
        if (self)
            self->selectModel(code);
    };
    h.showAddModelWindow = [self] {
        if (self)
            self->showAddModelWindow();
    };
    AppSettings *appSettings = &m_services.transcription.appSettings;
    h.setEngine = [appSettings](const QString &engine) {
        appSettings->setAgentASREngine(engine);
        appSettings->save();
    };
    h.setDictationLanguages = [self](const QStringList &languages) {
        if (self && self->m_vm)
            self->m_vm->preferences().setDictationLanguages(languages);
    };
    h.setTranslation = [self](bool enabled, const QString &language) {
        if (!self || !self->m_vm)
            return;
        UserDefaults &d = self->m_services.transcription.settings;
        if (enabled) {
            self->m_vm->preferences().setSelectedTranslationLanguage(language);
            settings::write(d, pipelinesettings::kSelectedTranslationLanguage, language);
        }
        self->m_vm->preferences().setTranslationEnabled(enabled);
        settings::write(d, pipelinesettings::kTranslationEnabled, enabled);
    };
    auto *menu = new QMenu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addRows(menu, statusmenu::build(currentState(), m_actions, h));
    new StatusMenuKeyEquivalents(menu);
    return menu;
}

void StatusMenu::addRows(QMenu *menu, const QList<StatusMenuRow> &rows)
{
    using Kind = StatusMenuRow::Kind;
    for (const StatusMenuRow &row : rows) {
        switch (row.kind) {
        case Kind::Separator:
            menu->addSeparator();
            break;
        case Kind::Header: {
            // The product and the key the user holds to dictate.
            auto *header = new QWidget;
            header->setObjectName(QStringLiteral("status-menu-header"));
            header->setFixedWidth(300);
            auto *line = new QHBoxLayout(header);
            line->setContentsMargins(14, 8, 14, 8);
            auto *label = new QLabel(QStringLiteral("<b>Vantorix</b>"), header);
            label->setTextFormat(Qt::RichText);
            line->addWidget(label);
            line->addStretch();
            if (hotkeys) {
                auto *holdLabel = new QLabel(QStringLiteral("hold"), header);
                holdLabel->setTextFormat(Qt::PlainText);
                line->addWidget(holdLabel);
                line->addWidget(new ShortcutKeycaps(hotkeys->dictation(), 11, header));
            }
            auto *action = new QWidgetAction(menu);
            action->setDefaultWidget(header);
            menu->addAction(action);
            break;
        }
        case Kind::ModelSlider: {
            QPointer<StatusMenu> self(this);
            UserDefaults &defaults = m_services.transcription.settings;
            auto *view = new ModelStopsMenuView(TranscriptionModelPickerModel::defaultStops(defaults), row.value,
                                                [self](const QString &code) {
                                                    if (self)
                                                        self->selectModel(code);
                                                });
            auto *action = new QWidgetAction(menu);
            action->setDefaultWidget(view);
            menu->addAction(action);
            break;
        }
        case Kind::Submenu: {
            auto *sub = menu->addMenu(iconFor(row.icon), row.title + QLatin1Char('\t') + row.value);
            addRows(sub, row.children);
            if (row.title == QLatin1String("Model"))
                m_modelRow = sub->menuAction();
            break;
        }
        case Kind::Version: {
            QAction *a = menu->addAction(row.title);
            a->setEnabled(false);
            break;
        }
        case Kind::Action: {
            // Text after a tab is drawn in the menu's key column.
            QAction *a = menu->addAction(
                iconFor(row.icon), row.globalKey.isEmpty() ? row.title : row.title + QLatin1Char('\t') + row.globalKey);
            a->setCheckable(row.checked);
            a->setChecked(row.checked);
            a->setToolTip(outsidetext::toolTip(row.tooltip));
            a->setEnabled(row.enabled);
            if (!row.representedCode.isEmpty())
                a->setData(row.representedCode);
            if (!row.key.isEmpty())
                a->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + row.key.toUpper()));
            const auto fn = row.action;
            QObject::connect(a, &QAction::triggered, menu, [fn] {
                if (fn)
                    fn();
            });
            break;
        }
        }
    }
    menu->setToolTipsVisible(true);
}

void StatusMenu::selectModel(const QString &code)
{
    if (m_vm)
        m_vm->preferences().setSelectedModel(code);
    TranscriptionModelPickerModel::selectModel(m_services.transcription.settings, code);
    refreshModelRow();
}

void StatusMenu::refreshModelRow()
{
    if (!m_modelRow)
        return;
    const StatusMenuState s = currentState();
    m_modelRow->setText(QStringLiteral("Model\t") + statusmenu::modelValue(s));
    if (QMenu *sub = m_modelRow->menu()) {
        for (QAction *a : sub->actions()) {
            if (a->data().typeId() != QMetaType::QString)
                continue;
            a->setCheckable(true);
            a->setChecked(a->data().toString() == s.selectedModel);
        }
    }
}

void StatusMenu::showAddModelWindow()
{
    if (m_addModelWindow) {
        m_addModelWindow->show();
        m_addModelWindow->raise();
        m_addModelWindow->activateWindow();
        return;
    }
    QPointer<StatusMenu> self(this);
    QWidget *sheet = AddOpenRouterModelWidget::present(m_services.transcription, nullptr,
                                                       [self](const OpenRouterCustomModels::Entry &entry) {
                                                           if (self)
                                                               self->selectModel(entry.id);
                                                       });
    if (sheet) {
        sheet->setWindowTitle(QStringLiteral("Add OpenRouter model"));
        m_addModelWindow = sheet;
    }
}

#include "moc_StatusMenu.cpp"
