#include "playbooks/views/PlaybooksPage.h"

#include "playbooks/PlaybookCaptions.h"
#include "playbooks/PlaybookIconStore.h"
#include "playbooks/PlaybooksPageModel.h"
#include "playbooks/views/PlaybookActionButton.h"
#include "playbooks/views/PlaybookExampleRow.h"
#include "playbooks/views/PlaybookIconButton.h"
#include "playbooks/views/PlaybookListView.h"
#include "settings/components/views/DesktopListCard.h"
#include "settings/views/DesktopPageHeader.h"
#include "settings/views/DesktopPalette.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Kind = PlaybookActionButton::Kind;

// The inline name row's field: Escape cancels (Return commits through returnPressed).
class PlaybookNameField : public QLineEdit {
public:
    std::function<void()> escape;
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && escape) {
            escape();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
};

// An example's editor: Esc cancels it, as its Cancel button does (on the
// next turn: the page rebuilds, and the editor goes with the old page).
class PlaybookExampleEditor : public QPlainTextEdit {
public:
    std::function<void()> escape;
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && escape) {
            QTimer::singleShot(0, this, escape);
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

QLabel *pageText(const QString &text, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent)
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

QVBoxLayout *column(QWidget *w, int spacing, QMargins margins = {})
{
    auto *layout = new QVBoxLayout(w);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QWidget *labelled(const QString &label, QWidget *control, QWidget *parent)
{
    auto *box = new QWidget(parent);
    QVBoxLayout *layout = column(box, 6);
    layout->addWidget(pageText(label, 12, QFont::DemiBold, true, box));
    control->setParent(box);
    layout->addWidget(control);
    return box;
}

// The icon's name for screen readers ("Envelope"), empty for a symbol not offered.
QString iconChoiceName(const QString &symbol)
{
    for (const auto &row : PlaybookIconStore::choiceRows())
        for (const auto &choice : row)
            if (choice.symbol == symbol)
                return choice.name;
    return {};
}

} // namespace

PlaybooksPage::PlaybooksPage(PlaybooksPageModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("PlaybooksPage"));
    m_layout = column(this, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_layout->addWidget(m_scroll, 1);
    connect(&m_model, &PlaybooksPageModel::changed, this, &PlaybooksPage::scheduleRebuild);
    connect(&m_model, &PlaybooksPageModel::textsChanged, this, &PlaybooksPage::updateButtons);
    connect(&m_model, &PlaybooksPageModel::focusNameFieldRequested, this, [this] {
        m_focusName = true;
        scheduleRebuild();
    });
    rebuild();
}

void PlaybooksPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model.loadPlaybooks();
}

void PlaybooksPage::scheduleRebuild()
{
    // Rebuilt on the next turn: the control that asked may still be on the stack.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void PlaybooksPage::rebuild()
{
    // The name field keeps the keyboard while the page changes around it (an icon picked).
    if (QWidget *focused = QApplication::focusWidget();
        focused && focused->objectName() == QStringLiteral("playbookNameField") && isAncestorOf(focused))
        m_focusName = true;
    if (m_header) {
        m_header->hide();
        m_header->deleteLater();
    }
    m_header = makeHeader();
    m_layout->insertWidget(0, m_header);
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    QWidget *body = m_model.selectedPlaybook() ? makeOpened() : makeList();
    if (QWidget *old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    m_scroll->setWidget(body);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    updateButtons();
    if (m_model.pendingDelete() && !m_question)
        showDeleteQuestion();
}

void PlaybooksPage::updateButtons()
{
    if (m_commitName)
        m_commitName->setEnabled(m_model.canCommitName());
    if (m_saveDetails)
        m_saveDetails->setEnabled(m_model.canSaveDetails());
    if (m_addExample)
        m_addExample->setEnabled(m_model.canAddExample());
    if (m_saveExample)
        m_saveExample->setEnabled(m_model.canSaveEditedExample());
}

void PlaybooksPage::showDeleteQuestion()
{
    const PlaybooksPageModel::PendingDelete pending = *m_model.pendingDelete();
    auto *box = new QMessageBox(QMessageBox::Warning, pending.title(), pending.title(), QMessageBox::NoButton, this);
    box->setInformativeText(pending.message());
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *remove = box->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPointer<QPushButton> chosen(remove);
    connect(box, &QMessageBox::finished, this, [this, box, chosen] {
        if (chosen && box->clickedButton() == chosen)
            m_model.confirmPendingDelete();
        else
            m_model.dismissPendingDelete();
    });
    m_question = box;
    box->open();
}

// ---- Header --------------------------------------------------------------------------------

QWidget *PlaybooksPage::makeHeader()
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(24, 24, 24, 18);
    row->setSpacing(12);
    if (!m_model.selectedPlaybook()) {
        auto *add = new PlaybookActionButton(QStringLiteral("New playbook"), QStringLiteral("plus"), Kind::Primary, 30);
        connect(add, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::requestNewPlaybook);
        row->addWidget(
            new DesktopPageHeader({QStringLiteral("Playbooks"), m_model.listSubtitle(), std::nullopt, {}, add}, box));
        return box;
    }
    const VantorixPlaybook &opened = *m_model.selectedPlaybook();
    auto *icon = new PlaybookIconButton(m_model.symbolFor(opened), 44, box);
    connect(icon, &PlaybookIconButton::picked, &m_model, &PlaybooksPageModel::pickOpenedIcon);
    row->addWidget(icon, 0, Qt::AlignBottom);
    QWidget *edit = nullptr;
    if (!m_model.isEditingDetails()) {
        auto *button = new PlaybookActionButton(QStringLiteral("Edit details"), QStringLiteral("pencil"),
                                                Kind::Secondary, 30);
        connect(button, &QAbstractButton::clicked, this, [this] {
            if (m_model.selectedPlaybook())
                m_model.beginEditingDetails(*m_model.selectedPlaybook());
        });
        edit = button;
    }
    PlaybooksPageModel *model = &m_model;
    row->addWidget(new DesktopPageHeader({opened.name, m_model.openedSubtitle(), QStringLiteral("Playbooks"),
                                          [model] { model->closePlaybook(); }, edit},
                                         box),
                   1);
    return box;
}

// ---- The list ------------------------------------------------------------------------------

QWidget *PlaybooksPage::makeList()
{
    m_commitName = nullptr;
    auto *area = new QWidget;
    QVBoxLayout *layout = column(area, 0, {24, 0, 24, 32});
    const bool creating = m_model.showInlineAdd() && !m_model.editingPlaybookId();
    if (creating) {
        layout->addWidget(makeInlineRow());
        layout->addSpacing(12);
    }
    switch (m_model.listArea()) {
    case PlaybooksPageModel::ListArea::Loading:
        layout->addWidget(makeLoading());
        break;
    case PlaybooksPageModel::ListArea::Error:
        layout->addWidget(makeError());
        break;
    case PlaybooksPageModel::ListArea::Empty:
        layout->addWidget(makeEmpty());
        break;
    case PlaybooksPageModel::ListArea::Nothing:
        break;
    case PlaybooksPageModel::ListArea::Rows: {
        auto *card = new DesktopListCard(area);
        auto *list = new PlaybookListView(card);
        QList<PlaybookRowsModel::Row> rows;
        rows.reserve(m_model.playbooks().size());
        for (const VantorixPlaybook &playbook : m_model.playbooks()) {
            PlaybookRowsModel::Row row;
            row.playbook = playbook;
            row.symbol = m_model.symbolFor(playbook);
            row.symbolName = iconChoiceName(row.symbol);
            row.description = playbookcaptions::descriptionLine(playbook);
            row.count = playbookcaptions::rowCountText(playbook, m_model.locale());
            row.caption = m_model.activityCaption(playbook);
            row.tooltip = playbookcaptions::triggerTooltip(playbook);
            rows << row;
        }
        list->setRows(std::move(rows));
        if (m_model.showInlineAdd() && m_model.editingPlaybookId())
            list->showInPlace(*m_model.editingPlaybookId(), makeInlineRow());
        connect(list, &PlaybookListView::openRequested, this,
                [this](const VantorixPlaybook &playbook) { m_model.openRow(playbook); });
        connect(list, &PlaybookListView::renameRequested, this,
                [this](const VantorixPlaybook &playbook) { m_model.requestRename(playbook); });
        connect(list, &PlaybookListView::editDetailsRequested, this,
                [this](const VantorixPlaybook &playbook) { m_model.editDetailsOfRow(playbook); });
        connect(list, &PlaybookListView::deleteRequested, this,
                [this](const VantorixPlaybook &playbook) { m_model.requestDeletePlaybook(playbook); });
        card->addRow(list);
        layout->addWidget(card);
        break;
    }
    }
    layout->addStretch(1);
    return area;
}

QWidget *PlaybooksPage::makeInlineRow()
{
    const bool renaming = m_model.editingPlaybookId().has_value();
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("playbookNameRow"));
    row->setMinimumHeight(44);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(10);
    auto *icon = new PlaybookIconButton(m_model.inlineIcon(), 28, row);
    connect(icon, &PlaybookIconButton::picked, &m_model, &PlaybooksPageModel::pickInlineIcon);
    layout->addWidget(icon);
    auto *field = new PlaybookNameField(m_model.newPlaybookName(), row);
    field->setObjectName(QStringLiteral("playbookNameField"));
    field->setPlaceholderText(renaming ? QStringLiteral("Playbook name") : QStringLiteral("Name the new playbook"));
    field->setAccessibleName(field->placeholderText());
    field->setFrame(false);
    QFont f = field->font();
    f.setPixelSize(14);
    field->setFont(f);
    field->escape = [this] { m_model.cancelNameField(); };
    connect(field, &QLineEdit::textEdited, &m_model, &PlaybooksPageModel::setNewPlaybookName);
    connect(field, &QLineEdit::returnPressed, &m_model, &PlaybooksPageModel::commitNameField);
    layout->addWidget(field, 1);
    auto *cancel = new PlaybookActionButton(QStringLiteral("Cancel"), std::nullopt, Kind::Secondary, 26, row);
    connect(cancel, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::cancelNameField);
    layout->addWidget(cancel);
    auto *commit = new PlaybookActionButton(renaming ? QStringLiteral("Save") : QStringLiteral("Create"), std::nullopt,
                                            Kind::Primary, 26, row);
    connect(commit, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::commitNameField);
    layout->addWidget(commit);
    m_commitName = commit;
    if (m_focusName) {
        m_focusName = false;
        QPointer<QLineEdit> target(field);
        QTimer::singleShot(0, field, [target] {
            if (target)
                target->setFocus(Qt::OtherFocusReason);
        });
    }
    return row;
}

QWidget *PlaybooksPage::makeLoading()
{
    auto *box = new QWidget;
    QVBoxLayout *layout = column(box, 8, {0, 60, 0, 0});
    QLabel *label = pageText(QStringLiteral("Loading playbooks\u2026"), 13, QFont::Normal, true, box);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return box;
}

QWidget *PlaybooksPage::makeError()
{
    auto *box = new QWidget;
    QVBoxLayout *layout = column(box, 16, {0, 80, 0, 0});
    QLabel *title = pageText(QStringLiteral("Couldn't load playbooks"), 17, QFont::DemiBold, false, box);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel *text = pageText(m_model.error().value_or(QString()), 13, QFont::Normal, true, box);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto *retry = new QPushButton(QStringLiteral("Retry"), box);
    connect(retry, &QPushButton::clicked, &m_model, &PlaybooksPageModel::loadPlaybooks);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    return box;
}

QWidget *PlaybooksPage::makeEmpty()
{
    auto *box = new QWidget;
    QVBoxLayout *layout = column(box, 16, {0, 60, 0, 0});
    QLabel *title = pageText(QStringLiteral("No playbooks yet"), 17, QFont::DemiBold, false, box);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel *text = pageText(QStringLiteral("A playbook is a prompt with a few examples of how you want it done.\n"
                                           "Make one for a task you repeat, like a cold email or a grammar check."),
                            13, QFont::Normal, true, box);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    auto *add = new PlaybookActionButton(QStringLiteral("New playbook"), QStringLiteral("plus"), Kind::Primary, 30,
                                         box);
    connect(add, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::requestNewPlaybook);
    layout->addSpacing(8);
    layout->addWidget(add, 0, Qt::AlignHCenter);
    return box;
}

// ---- The opened playbook -------------------------------------------------------------------

QWidget *PlaybooksPage::makeOpened()
{
    m_saveDetails = nullptr;
    auto *body = new QWidget;
    QVBoxLayout *layout = column(body, 0, {24, 0, 24, 32});
    layout->addWidget(m_model.isEditingDetails() ? makeDetailsForm() : makeSummary());
    layout->addWidget(makeExamples());
    layout->addStretch(1);
    return body;
}

QWidget *PlaybooksPage::makeSummary()
{
    const VantorixPlaybook &p = *m_model.selectedPlaybook();
    auto *box = new QWidget;
    QVBoxLayout *layout = column(box, 16, {0, 0, 0, 16});
    if (p.description && !p.description->isEmpty()) {
        QLabel *description = pageText(*p.description, 14, QFont::Normal, true, box);
        description->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(description);
    }
    if (p.system_prompt && !p.system_prompt->isEmpty()) {
        auto *card = new DesktopListCard;
        QLabel *prompt = pageText(*p.system_prompt, 13, QFont::Normal, false, card);
        prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
        prompt->setContentsMargins(14, 12, 14, 12);
        card->addRow(prompt);
        layout->addWidget(labelled(QStringLiteral("System prompt"), card, box));
    }
    if (p.trigger_phrases && !p.trigger_phrases->isEmpty()) {
        auto *chips = new QWidget;
        auto *row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        for (const QString &phrase : *p.trigger_phrases) {
            QLabel *chip = pageText(phrase, 12, QFont::Medium, false, chips);
            chip->setWordWrap(false);
            chip->setContentsMargins(10, 5, 10, 5);
            QPalette pal = chip->palette();
            pal.setColor(QPalette::WindowText, desktoppalette::adaptiveAccent(pal));
            chip->setPalette(pal);
            chip->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 11px; }")
                                    .arg(desktoppalette::adaptiveAccentTint(pal).name(QColor::HexArgb)));
            row->addWidget(chip);
        }
        row->addStretch(1);
        layout->addWidget(labelled(QStringLiteral("Trigger phrases"), chips, box));
    }
    return box;
}

QWidget *PlaybooksPage::makeDetailsForm()
{
    auto *card = new DesktopListCard;
    auto *content = new QWidget(card);
    QVBoxLayout *layout = column(content, 14, {16, 16, 16, 16});
    auto *name = new QLineEdit(m_model.detailName());
    name->setObjectName(QStringLiteral("detailName"));
    name->setAccessibleName(QStringLiteral("Name"));
    name->setPlaceholderText(QStringLiteral("Playbook name"));
    connect(name, &QLineEdit::textEdited, &m_model, &PlaybooksPageModel::setDetailName);
    layout->addWidget(labelled(QStringLiteral("Name"), name, content));
    auto *description = new QLineEdit(m_model.detailDescription());
    description->setObjectName(QStringLiteral("detailDescription"));
    description->setAccessibleName(QStringLiteral("Description"));
    description->setPlaceholderText(QStringLiteral("What this playbook is for (optional)"));
    connect(description, &QLineEdit::textEdited, &m_model, &PlaybooksPageModel::setDetailDescription);
    layout->addWidget(labelled(QStringLiteral("Description"), description, content));
    auto *prompt = new QPlainTextEdit(m_model.detailSystemPrompt());
    prompt->setObjectName(QStringLiteral("detailSystemPrompt"));
    prompt->setAccessibleName(QStringLiteral("System prompt"));
    prompt->setMinimumHeight(140);
    connect(prompt, &QPlainTextEdit::textChanged, this,
            [this, prompt] { m_model.setDetailSystemPrompt(prompt->toPlainText()); });
    layout->addWidget(labelled(QStringLiteral("System prompt"), prompt, content));
    auto *triggers = new QLineEdit(m_model.detailTriggers());
    triggers->setObjectName(QStringLiteral("detailTriggers"));
    triggers->setAccessibleName(QStringLiteral("Trigger phrases"));
    triggers->setPlaceholderText(QStringLiteral("Phrases that start this playbook, separated by commas"));
    connect(triggers, &QLineEdit::textEdited, &m_model, &PlaybooksPageModel::setDetailTriggers);
    layout->addWidget(labelled(QStringLiteral("Trigger phrases"), triggers, content));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *cancel = new PlaybookActionButton(QStringLiteral("Cancel"), std::nullopt, Kind::Secondary, 28, content);
    connect(cancel, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::cancelEditingDetails);
    auto *save = new PlaybookActionButton(QStringLiteral("Save"), std::nullopt, Kind::Primary, 28, content);
    connect(save, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::saveDetails);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    m_saveDetails = save;
    card->addRow(content);
    auto *box = new QWidget;
    column(box, 0, {0, 0, 0, 16})->addWidget(card);
    card->setParent(box);
    return box;
}

QWidget *PlaybooksPage::makeExamples()
{
    m_addExample = nullptr;
    m_saveExample = nullptr;
    auto *box = new QWidget;
    QVBoxLayout *layout = column(box, 0);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new DesktopListSectionTitle(QStringLiteral("Examples"), box));
    if (!m_model.showAddExample()) {
        auto *add = new PlaybookActionButton(QStringLiteral("Add example"), QStringLiteral("plus"), Kind::Secondary, 26,
                                             box);
        connect(add, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::toggleAddExample);
        header->addWidget(add, 0, Qt::AlignBottom);
    }
    header->addStretch(1);
    layout->addLayout(header);

    if (m_model.showAddExample()) {
        auto *card = new DesktopListCard(box);
        auto *editor = new PlaybookExampleEditor(m_model.newExampleText());
        editor->escape = [model = QPointer<PlaybooksPageModel>(&m_model)] {
            if (model)
                model->cancelAddExample();
        };
        editor->setObjectName(QStringLiteral("newExampleText"));
        editor->setAccessibleName(QStringLiteral("Example text"));
        editor->setPlaceholderText(QStringLiteral("Paste or type your example text\u2026"));
        editor->setMinimumHeight(60);
        editor->setMaximumHeight(200);
        connect(editor, &QPlainTextEdit::textChanged, this,
                [this, editor] { m_model.setNewExampleText(editor->toPlainText()); });
        card->addRow(editor);
        auto *buttons = new QWidget(card);
        auto *row = new QHBoxLayout(buttons);
        row->setContentsMargins(12, 4, 12, 10);
        row->setSpacing(8);
        row->addStretch(1);
        auto *cancel = new PlaybookActionButton(QStringLiteral("Cancel"), std::nullopt, Kind::Secondary, 26, buttons);
        connect(cancel, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::cancelAddExample);
        auto *add = new PlaybookActionButton(QStringLiteral("Add"), std::nullopt, Kind::Primary, 26, buttons);
        connect(add, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::addExample);
        row->addWidget(cancel);
        row->addWidget(add);
        m_addExample = add;
        card->addRow(buttons);

        layout->addWidget(card);
        if (!m_model.examples().isEmpty())
            layout->addSpacing(12);
        QPointer<QPlainTextEdit> target(editor);
        QTimer::singleShot(0, editor, [target] {
            if (target)
                target->setFocus(Qt::OtherFocusReason);
        });
    }

    if (!m_model.examples().isEmpty()) {
        auto *card = new DesktopListCard(box);
        const VantorixPlaybook shown = *m_model.selectedPlaybook();
        bool first = true;
        for (const VantorixPlaybookExample &example : m_model.examples()) {
            if (!first)
                card->addRow(new DesktopListDivider(14, card));
            first = false;
            if (m_model.editingExampleId() == example.id) {
                auto *editorBox = new QWidget(card);
                QVBoxLayout *editing = column(editorBox, 10, {14, 12, 14, 12});
                auto *editor = new PlaybookExampleEditor(m_model.editingExampleText(), editorBox);
                editor->escape = [model = QPointer<PlaybooksPageModel>(&m_model)] {
                    if (model)
                        model->cancelEditingExample();
                };
                editor->setObjectName(QStringLiteral("editingExampleText"));
                editor->setMinimumHeight(90);
                connect(editor, &QPlainTextEdit::textChanged, this,
                        [this, editor] { m_model.setEditingExampleText(editor->toPlainText()); });
                editing->addWidget(editor);
                auto *row = new QHBoxLayout;
                row->setSpacing(8);
                row->addStretch(1);
                auto *cancel = new PlaybookActionButton(QStringLiteral("Cancel"), std::nullopt, Kind::Secondary, 26,
                                                        editorBox);
                connect(cancel, &QAbstractButton::clicked, &m_model, &PlaybooksPageModel::cancelEditingExample);
                auto *save = new PlaybookActionButton(QStringLiteral("Save"), std::nullopt, Kind::Primary, 26,
                                                      editorBox);
                connect(save, &QAbstractButton::clicked, this,
                        [this, example, shown] { m_model.saveEditedExample(example, shown); });
                row->addWidget(cancel);
                row->addWidget(save);
                editing->addLayout(row);
                m_saveExample = save;
                card->addRow(editorBox);

                continue;
            }
            auto *row = new PlaybookExampleRow(example, card);
            connect(row, &PlaybookExampleRow::editRequested, this,
                    [this, example] { m_model.beginEditingExample(example); });
            connect(row, &PlaybookExampleRow::deleteRequested, this,
                    [this, example, shown] { m_model.requestDeleteExample(example, shown); });
            card->addRow(row);
        }
        layout->addWidget(card);
    } else if (!m_model.showAddExample()) {
        auto *empty = new QWidget(box);
        QVBoxLayout *column6 = column(empty, 6, {0, 28, 0, 28});
        QLabel *title = pageText(QStringLiteral("No examples yet"), 14, QFont::Medium, false, empty);
        title->setAlignment(Qt::AlignCenter);
        QLabel *hint = pageText(QStringLiteral("Add examples to teach this playbook."), 12, QFont::Normal, true, empty);
        hint->setAlignment(Qt::AlignCenter);
        column6->addWidget(title);
        column6->addWidget(hint);
        layout->addWidget(empty);
    }
    return box;
}

#include "moc_PlaybooksPage.cpp"
