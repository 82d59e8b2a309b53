#include "shortcuts/views/ShortcutsPage.h"

#include "shortcuts/InstalledApplications.h"
#include "shortcuts/ShortcutsPageModel.h"
#include "shortcuts/views/ShortcutActionPicker.h"
#include "shortcuts/views/ShortcutAppPicker.h"
#include "shortcuts/views/ShortcutRow.h"

#include "settings/components/views/ComponentGlyphView.h"
#include "settings/components/views/DesktopListCard.h"
#include "settings/components/views/RowIconButton.h"
#include "settings/views/DesktopPageHeader.h"
#include "settings/views/DesktopPalette.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel *shortcutsText(const QString &text, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    label->setFont(f);
    if (secondary) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, desktoppalette::secondary(pal));
        label->setPalette(pal);
    }
    return label;
}

// A wrapped text centred in the page's column. Its lines are centred, not the
// label: a wrapped label placed at its own width in a column gets the height
// of its lines at the column's width, and shows only their middle.
QLabel *centred(QLabel *label)
{
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// A text button of the page: primary (filled blue) or secondary (quiet grey).
QPushButton *shortcutsButton(const QString &title, bool primary, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFixedHeight(30);
    button->setDefault(false);
    button->setAutoDefault(false);
    if (primary)
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                           "border-radius: 8px; padding: 0 14px; font-weight: 600; }"
                           "QPushButton:disabled { background: %2; }")
                .arg(desktoppalette::accent().name(),
                     desktoppalette::withAlpha(desktoppalette::accent(), 0.45).name(QColor::HexArgb)));
    return button;
}

// The editor's phrase field: Return submits, Escape cancels (through the shortcut).
QWidget *formRow(const QString &label, QWidget *content, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel *name = shortcutsText(label, 12, QFont::Medium, true, row);
    name->setFixedWidth(56);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    name->setContentsMargins(0, 7, 0, 0);
    layout->addWidget(name, 0, Qt::AlignTop);
    content->setParent(row);
    layout->addWidget(content, 1);
    return row;
}

// A control as a rebuild finds it again: its kind, its name for screen
// readers and a button's text.
QString shortcutsControlKey(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('\n') + widget->accessibleName()
        + QLatin1Char('\n') + (button ? button->text() : QString());
}

QList<QWidget *> shortcutsControlsOf(QWidget *body, const QString &key)
{
    QList<QWidget *> found;
    for (QWidget *w : body->findChildren<QWidget *>())
        if (shortcutsControlKey(w) == key)
            found << w;
    return found;
}

template<typename Picker>
QList<std::pair<int, QString>> openPickersIn(QWidget *body)
{
    QList<std::pair<int, QString>> open;
    const QList<Picker *> pickers = body->findChildren<Picker *>();
    for (int i = 0; i < pickers.size(); ++i)
        if (pickers.at(i)->isOpen())
            open.append({i, pickers.at(i)->search()->text()});
    return open;
}

template<typename Picker>
void reopenPickersIn(QWidget *body, const QList<std::pair<int, QString>> &open)
{
    const QList<Picker *> pickers = body->findChildren<Picker *>();
    for (const auto &[index, search] : open)
        if (index < pickers.size()) {
            pickers.at(index)->openPopup();
            pickers.at(index)->search()->setText(search);
        }
}

} // namespace

ShortcutsPage::ShortcutsPage(ShortcutsPageModel &model, Parts parts, QWidget *parent)
    : QWidget(parent), m_model(model), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("ShortcutsPage"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    DesktopPageHeader::Fields header;
    header.title = ShortcutsPageModel::headerTitle();
    header.subtitle = ShortcutsPageModel::headerSubtitle();
    // The header's one action, in the primary style.
    auto *add = shortcutsButton(QStringLiteral("+  New shortcut"), true, this);
    add->setAccessibleName(QStringLiteral("New shortcut"));
    connect(add, &QPushButton::clicked, this, [this] { m_model.startNewShortcut(); });
    header.trailing = add;
    auto *pageHeader = new DesktopPageHeader(std::move(header), this);
    // The page's margins, as the list under it has them.
    pageHeader->setContentsMargins(24, 24, 24, 4);
    m_layout->addWidget(pageHeader);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_layout->addWidget(m_scroll, 1);
    connect(&m_model, &ShortcutsPageModel::changed, this, &ShortcutsPage::scheduleRebuild);
    connect(&m_model, &ShortcutsPageModel::textsChanged, this, &ShortcutsPage::updateButtons);
    connect(&m_model, &ShortcutsPageModel::agentPhraseChanged, this, &ShortcutsPage::updateAgentTexts);
    connect(&m_model, &ShortcutsPageModel::focusPhraseRequested, this, [this] {
        m_focusPhrase = true;
        scheduleRebuild();
    });
    rebuild();
}

void ShortcutsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model.pageShown();
}

void ShortcutsPage::scheduleRebuild()
{
    // Rebuilt on the next turn: the control that asked may still be on the stack.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        // Not under an open file dialog: its picker would go with the list,
        // and the file chosen with it. The list is made once it closes.
        for (ShortcutAppPicker *picker : m_scroll->findChildren<ShortcutAppPicker *>())
            if (picker->isBrowsing()) {
                connect(
                    picker, &ShortcutAppPicker::browseEnded, this,
                    [this] {
                        m_rebuildPending = false;
                        scheduleRebuild();
                    },
                    Qt::SingleShotConnection);
                return;
            }
        m_rebuildPending = false;
        rebuild();
    });
}

void ShortcutsPage::updateButtons()
{
    if (m_saveButton)
        m_saveButton->setEnabled(m_model.canSave() && !m_model.isSaving());
}

void ShortcutsPage::updateAgentTexts()
{
    if (m_agentRow)
        m_agentRow->setTitle(m_model.agentTitle());
    if (m_agentCaption)
        m_agentCaption->setText(m_model.agentPhraseCaption());
}

QWidget *ShortcutsPage::makeNotice(bool warning, const QString &message, const QString &action,
                                   std::function<void()> run)
{
    auto *notice = new QFrame;
    const QColor tint = warning ? QColor(0xFF, 0x9F, 0x0A) : QColor(Qt::red);
    notice->setStyleSheet(QStringLiteral("QFrame#shortcutNotice { background: %1; border-radius: 10px; }")
                              .arg(desktoppalette::withAlpha(tint, 0.14).name(QColor::HexArgb)));
    notice->setObjectName(QStringLiteral("shortcutNotice"));
    auto *layout = new QHBoxLayout(notice);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->setSpacing(10);
    // The symbol drawn, not written: this desktop's fonts may have no such character.
    layout->addWidget(
        new ComponentGlyphView(warning ? QStringLiteral("exclamationmark.triangle") : QStringLiteral("info.circle"), 14,
                               warning ? QStringLiteral("Warning") : QStringLiteral("Note"), notice),
        0, Qt::AlignTop);
    layout->addWidget(shortcutsText(message, 13, QFont::Normal, false, notice), 1);
    if (!action.isEmpty() && run) {
        auto *button = new QPushButton(action, notice);
        button->setFlat(true);
        connect(button, &QPushButton::clicked, this, [run] { run(); });
        layout->addWidget(button);
    }
    return notice;
}

QWidget *ShortcutsPage::makeAgentOptions()
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(46, 0, 14, 8);
    layout->setSpacing(0);
    auto option = [&](const QString &title, QLabel *caption, QWidget *control) {
        auto *row = new QWidget(panel);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 7, 0, 7);
        h->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(shortcutsText(title, 13, QFont::Normal, false, row));
        if (caption) {
            caption->setParent(row);
            texts->addWidget(caption);
        }
        h->addLayout(texts, 1);
        control->setParent(row);
        h->addWidget(control);
        layout->addWidget(row);
    };
    auto *phrase = new QLineEdit(m_model.agentPhrase());
    phrase->setPlaceholderText(QStringLiteral("agent"));
    phrase->setAccessibleName(QStringLiteral("Agent phrase"));
    phrase->setFixedWidth(200);
    connect(phrase, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setAgentPhrase(text); });
    m_agentCaption = shortcutsText(m_model.agentPhraseCaption(), 12, QFont::Normal, true, nullptr);
    option(QStringLiteral("Phrase"), m_agentCaption, phrase);
    auto *speak = new QCheckBox;
    speak->setAccessibleName(QStringLiteral("Read answers aloud"));
    speak->setChecked(m_model.agentSpeaksResponses());
    connect(speak, &QCheckBox::toggled, this, [this](bool on) { m_model.setAgentSpeaksResponses(on); });
    option(QStringLiteral("Read answers aloud"), nullptr, speak);
    auto *handsFree = new QCheckBox;
    handsFree->setAccessibleName(QStringLiteral("Hands-free"));
    handsFree->setChecked(m_model.agentHandsFree());
    connect(handsFree, &QCheckBox::toggled, this, [this](bool on) { m_model.setAgentHandsFree(on); });
    option(QStringLiteral("Hands-free"),
           shortcutsText(
               QStringLiteral("Listens by itself and notices when you stop talking, so you don\u2019t press a key."),
               12, QFont::Normal, true, nullptr),
           handsFree);
    return panel;
}

QWidget *ShortcutsPage::makeSteps(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const QList<VoiceCommandAction> steps = m_model.formActions();
    const bool several = steps.size() >= 2;
    for (int i = 0; i < steps.size(); ++i) {
        const VoiceCommandAction &step = steps.at(i);
        auto *header = new QHBoxLayout;
        header->setSpacing(8);
        if (several)
            header->addWidget(shortcutsText(QString::number(i + 1), 11, QFont::DemiBold, true, box));
        if (m_model.actionsCatalog().isEmpty()) {
            header->addWidget(shortcutsText(QStringLiteral("Loading actions\u2026"), 13, QFont::Normal, true, box), 1);
        } else {
            auto *picker = new ShortcutActionPicker(m_model.actionsCatalog(), step.actionType, box);
            connect(picker, &ShortcutActionPicker::chosen, this,
                    [this, i](const QString &type) { m_model.setStepAction(type, i); });
            header->addWidget(picker, 1);
        }
        if (several) {
            auto *remove = new RowIconButton(QStringLiteral("xmark"), QStringLiteral("Remove step"), false, box);
            connect(remove, &RowIconButton::clicked, this, [this, i] { m_model.removeStep(i); });
            header->addWidget(remove);
        }
        layout->addLayout(header);
        const int inset = several ? 28 : 0;
        if (step.actionType == QLatin1String("open_app")) {
            auto *app = new ShortcutAppPicker(m_parts.system, step.actionConfig.value(QStringLiteral("app_name")),
                                              step.actionConfig.value(QStringLiteral("app_path")),
                                              m_parts.chooseApplicationFile, box);
            connect(app, &ShortcutAppPicker::chosen, this, [this, i](const DesktopEntryApplication &chosen) {
                const StringMap values = installedapps::stepValues(chosen);
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    m_model.setStepConfigValue(it.key(), it.value(), i);
            });
            auto *v = new QVBoxLayout;
            v->setContentsMargins(inset, 0, 0, 0);
            v->setSpacing(4);
            v->addWidget(app);
            v->addWidget(shortcutsText(QStringLiteral("Search your installed apps, or browse to one."), 12,
                                       QFont::Normal, true, box));
            layout->addLayout(v);
        } else if (step.actionType == QLatin1String("open_web_page")) {
            auto *address = new QLineEdit(step.actionConfig.value(QStringLiteral("url")), box);
            address->setPlaceholderText(QStringLiteral("https://www.example.com/search?q={{context}}"));
            address->setAccessibleName(QStringLiteral("Web address"));
            connect(address, &QLineEdit::textEdited, this,
                    [this, i](const QString &text) { m_model.setStepConfigValue(QStringLiteral("url"), text, i); });
            auto *v = new QVBoxLayout;
            v->setContentsMargins(inset, 0, 0, 0);
            v->setSpacing(4);
            v->addWidget(address);
            v->addWidget(shortcutsText(QStringLiteral("Put {{context}} where the rest of what you say should go."), 12,
                                       QFont::Normal, true, box));
            layout->addLayout(v);
        }
        if (several && i + 1 < steps.size()) {
            QLabel *then = shortcutsText(QStringLiteral("then"), 12, QFont::Normal, true, box);
            then->setContentsMargins(inset, 0, 0, 0);
            layout->addWidget(then);
        }
    }
    auto *footer = new QHBoxLayout;
    footer->setSpacing(10);
    auto *addStep = new QPushButton(QStringLiteral("+ Add step"), box);
    addStep->setFlat(true);
    addStep->setAccessibleName(QStringLiteral("Add step"));
    connect(addStep, &QPushButton::clicked, this, [this] { m_model.addStep(); });
    footer->addWidget(addStep);
    if (several)
        footer->addWidget(shortcutsText(m_model.stepsCountText(), 12, QFont::Normal, true, box));
    footer->addStretch(1);
    layout->addLayout(footer);
    return box;
}

QWidget *ShortcutsPage::makeEditor()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("shortcutForm"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(12);
    layout->addWidget(shortcutsText(m_model.formTitle(), 13, QFont::DemiBold, false, form));

    auto *phrase = new QLineEdit(m_model.formTrigger());
    phrase->setPlaceholderText(QStringLiteral("What you say, for example \u201Copen email\u201D"));
    phrase->setAccessibleName(QStringLiteral("Phrase"));
    connect(phrase, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setFormTrigger(text); });
    connect(phrase, &QLineEdit::returnPressed, this, [this] { m_model.submitPhrase(); });
    layout->addWidget(formRow(QStringLiteral("Phrase"), phrase, form));
    m_phraseField = phrase;

    auto *where = new QWidget;
    auto *whereLayout = new QHBoxLayout(where);
    whereLayout->setContentsMargins(0, 0, 0, 0);
    whereLayout->setSpacing(12);
    auto *modes = new QButtonGroup(where);
    modes->setExclusive(true);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    for (const auto &[title, value] : {std::pair{QStringLiteral("At the start"), QStringLiteral("starts_with")},
                                       std::pair{QStringLiteral("Anywhere"), QStringLiteral("contains")}}) {
        auto *segment = new QPushButton(title, where);
        segment->setCheckable(true);
        segment->setChecked(m_model.formMatchMode() == value);
        modes->addButton(segment);
        const QString mode = value;
        connect(segment, &QPushButton::clicked, this, [this, mode] { m_model.setFormMatchMode(mode); });
        segments->addWidget(segment);
    }
    whereLayout->addLayout(segments);
    QLabel *caption = shortcutsText(m_model.matchModeCaption(), 12, QFont::Normal, true, where);
    caption->setWordWrap(false);
    whereLayout->addWidget(caption, 1);
    auto *on = new QCheckBox(QStringLiteral("On"), where);
    on->setChecked(m_model.formEnabled());
    connect(on, &QCheckBox::toggled, this, [this](bool checked) { m_model.setFormEnabled(checked); });
    whereLayout->addWidget(on);
    layout->addWidget(formRow(QStringLiteral("Where"), where, form));

    layout->addWidget(formRow(m_model.formActions().size() < 2 ? QStringLiteral("Action") : QStringLiteral("Actions"),
                              makeSteps(nullptr), form));

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    if (m_model.actionError()) {
        QLabel *error = shortcutsText(*m_model.actionError(), 12, QFont::Normal, false, form);
        QPalette pal = error->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        error->setPalette(pal);
        buttons->addWidget(error, 1);
    } else {
        buttons->addStretch(1);
    }
    auto *cancel = shortcutsButton(QStringLiteral("Cancel"), false, form);
    connect(cancel, &QPushButton::clicked, this, [this] { m_model.cancelEditing(); });
    buttons->addWidget(cancel);
    m_saveButton = shortcutsButton(m_model.saveTitle(), true, form);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_model.save(); });
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);
    // Escape anywhere in the form runs "Cancel".
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), form);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { m_model.cancelEditing(); });
    form->setAutoFillBackground(true);
    QPalette pal = form->palette();
    pal.setColor(QPalette::Window, desktoppalette::primary(pal, 0.03));
    form->setPalette(pal);
    return form;
}

void ShortcutsPage::rebuild()
{
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    m_saveButton.clear();
    m_phraseField.clear();
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 18, 24, 32);
    layout->setSpacing(14);
    QWidget *revealed = nullptr;

    if (m_model.showAddForm()) {
        auto *card = new DesktopListCard(body);
        card->setObjectName(QStringLiteral("shortcut-form"));
        card->addRow(makeEditor());
        layout->addWidget(card);
    }
    if (const auto notice = m_model.actionErrorNotice())
        layout->addWidget(
            makeNotice(false, *notice, QStringLiteral("Dismiss"), [this] { m_model.dismissActionError(); }));
    if (const auto notice = m_model.refreshNotice())
        layout->addWidget(makeNotice(false, *notice, QStringLiteral("Try again"), [this] { m_model.loadCommands(); }));
    if (const auto notice = m_model.duplicatesNotice())
        layout->addWidget(makeNotice(true, *notice, QStringLiteral("Show"), [this] {
            if (const auto first = m_model.revealDuplicates())
                m_revealId = *first;
        }));

    auto *card = new DesktopListCard(body);
    ShortcutRow::Fields agent;
    agent.symbol = QStringLiteral("sparkles");
    agent.title = m_model.agentTitle();
    m_agentRow = new ShortcutRow(agent);
    if (m_model.agentEnabled() && m_model.agentOptionsOpen()) {
        auto *options = new RowIconButton(
            QStringLiteral("slider.horizontal.3"),
            m_model.agentOptionsOpen() ? QStringLiteral("Hide agent options") : QStringLiteral("Agent options"), false);
        connect(options, &RowIconButton::clicked, this, [this] { m_model.toggleAgentOptions(); });
        m_agentRow->addTrailing(options);
    } else if (m_model.agentEnabled()) {
        auto *options = new RowIconButton(QStringLiteral("slider.horizontal.3"), QStringLiteral("Agent options"),
                                          false);
        connect(options, &RowIconButton::clicked, this, [this] { m_model.toggleAgentOptions(); });
        m_agentRow->addHoverControl(options);
    }
    m_agentRow->addTrailing(shortcutsText(QStringLiteral("Built in"), 11, QFont::Normal, true, nullptr));
    auto *agentSwitch = new QCheckBox;
    agentSwitch->setAccessibleName(QStringLiteral("Voice agent"));
    agentSwitch->setChecked(m_model.agentEnabled());
    agentSwitch->setToolTip(m_model.agentEnabled() ? QStringLiteral("Turn the voice agent off")
                                                   : QStringLiteral("Turn the voice agent on"));
    connect(agentSwitch, &QCheckBox::toggled, this, [this](bool on) { m_model.setAgentEnabled(on); });
    m_agentRow->addTrailing(agentSwitch);
    card->addRow(m_agentRow);
    if (m_model.agentOptionsShown())
        card->addRow(makeAgentOptions());
    if (m_model.listArea() == ShortcutsPageModel::ListArea::LoadingRow) {
        card->addRow(new DesktopListDivider(14));
        card->addRow(shortcutsText(QStringLiteral("Loading shortcuts\u2026"), 13, QFont::Normal, true, nullptr));
    } else {
        for (const VoiceCommand &command : m_model.commands()) {
            card->addRow(new DesktopListDivider(14));
            if (m_model.editingCommand() && m_model.editingCommand()->id == command.id) {
                card->addRow(makeEditor());
                continue;
            }
            const ShortcutsPageModel::Row row = m_model.row(command);
            auto *widget = new ShortcutRow({row.symbol, row.title, row.note, row.noteIsWarning, row.isFlashed});
            auto *edit = new RowIconButton(QStringLiteral("pencil"), QStringLiteral("Edit"), false);
            auto *remove = new RowIconButton(QStringLiteral("trash"), QStringLiteral("Delete"), true);
            widget->addHoverControl(edit);
            widget->addHoverControl(remove);
            connect(edit, &RowIconButton::clicked, this, [this, command] { m_model.startEditing(command); });
            connect(remove, &RowIconButton::clicked, this, [this, command] { m_model.deleteCommand(command); });
            connect(widget, &ShortcutRow::editRequested, this, [this, command] { m_model.startEditing(command); });
            connect(widget, &ShortcutRow::deleteRequested, this, [this, command] { m_model.deleteCommand(command); });
            card->addRow(widget);
            if (command.id == m_revealId)
                revealed = widget;
        }
    }
    layout->addWidget(card);

    switch (m_model.stateBlock()) {
    case ShortcutsPageModel::StateBlock::Error: {
        layout->addSpacing(28);
        layout->addWidget(centred(
            shortcutsText(QStringLiteral("Couldn\u2019t load your shortcuts"), 14, QFont::DemiBold, false, body)));
        layout->addWidget(centred(shortcutsText(m_model.error().value_or(QString()), 12, QFont::Normal, true, body)));
        auto *retry = shortcutsButton(QStringLiteral("Try again"), false, body);
        connect(retry, &QPushButton::clicked, this, [this] { m_model.loadCommands(); });
        layout->addWidget(retry, 0, Qt::AlignHCenter);
        break;
    }
    case ShortcutsPageModel::StateBlock::Empty: {
        layout->addSpacing(28);
        layout->addWidget(
            centred(shortcutsText(QStringLiteral("No shortcuts of your own yet"), 14, QFont::DemiBold, false, body)));
        layout->addWidget(
            centred(shortcutsText(QStringLiteral("Add a phrase like \u201Ccall\u201D or \u201Copen email\u201D, "
                                                 "then say it while dictating to run its action."),
                                  13, QFont::Normal, true, body)));
        auto *add = shortcutsButton(QStringLiteral("New shortcut"), false, body);
        connect(add, &QPushButton::clicked, this, [this] { m_model.startNewShortcut(); });
        layout->addWidget(add, 0, Qt::AlignHCenter);
        break;
    }
    case ShortcutsPageModel::StateBlock::None:
        break;
    }
    layout->addStretch(1);

    // The old list is hidden before it goes: Qt would hand a keyboard focus
    // in it to the window's next control (a sidebar row, where the next
    // Space opens a page), so the focus waits on the scroll area meanwhile.
    const InHand held = m_scroll->widget() ? inHand(m_scroll->widget()) : InHand();
    if (held.focused)
        m_scroll->setFocus(Qt::OtherFocusReason);
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(body);
    putBack(held, body);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    updateButtons();
    if (revealed) {
        m_revealId.clear();
        QTimer::singleShot(0, revealed, [scroll = QPointer<QScrollArea>(m_scroll), revealed] {
            if (scroll)
                scroll->ensureWidgetVisible(revealed, 0, scroll->viewport()->height() / 2);
        });
    }
    if (m_focusPhrase && m_phraseField) {
        m_focusPhrase = false;
        if (m_model.showAddForm())
            m_scroll->verticalScrollBar()->setValue(0);
        QTimer::singleShot(0, m_phraseField, [field = m_phraseField] {
            if (field)
                field->setFocus();
        });
    }
}

ShortcutsPage::InHand ShortcutsPage::inHand(QWidget *body) const
{
    InHand held;
    held.openActionPickers = openPickersIn<ShortcutActionPicker>(body);
    held.openAppPickers = openPickersIn<ShortcutAppPicker>(body);
    // The window's focus, also while another window is active.
    QWidget *focus = window()->focusWidget();
    if (!focus || !body->isAncestorOf(focus))
        return held;
    held.focused = true;
    held.focusKey = shortcutsControlKey(focus);
    held.focusIndex = int(shortcutsControlsOf(body, held.focusKey).indexOf(focus));
    if (const auto *field = qobject_cast<const QLineEdit *>(focus)) {
        held.cursor = field->cursorPosition();
        held.selectionStart = field->selectionStart();
        held.selectionLength = field->selectionLength();
    }
    return held;
}

void ShortcutsPage::putBack(const InHand &held, QWidget *body)
{
    reopenPickersIn<ShortcutActionPicker>(body, held.openActionPickers);
    reopenPickersIn<ShortcutAppPicker>(body, held.openAppPickers);
    if (!held.focused)
        return;
    const QList<QWidget *> same = shortcutsControlsOf(body, held.focusKey);
    QWidget *control = held.focusIndex >= 0 && held.focusIndex < same.size() ? same.at(held.focusIndex) : nullptr;
    // Gone from the list (a form closed, a picker shut): the scroll area keeps it.
    if (!control || !control->isVisibleTo(body)) {
        m_scroll->setFocus(Qt::OtherFocusReason);
        return;
    }
    control->setFocus(Qt::OtherFocusReason);
    if (auto *field = qobject_cast<QLineEdit *>(control)) {
        if (held.selectionLength > 0)
            field->setSelection(held.selectionStart, held.selectionLength);
        else if (held.cursor >= 0)
            field->setCursorPosition(held.cursor);
    }
}

#include "moc_ShortcutsPage.cpp"
