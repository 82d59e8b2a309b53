#include "settings/pages/views/DictationLanguagesEditor.h"

#include "settings/DictationLanguagesEditorModel.h"
#include "settings/pages/views/LanguageChip.h"
#include "settings/pages/views/LanguageChipFlowLayout.h"
#include "settings/views/DesktopPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton *languageLinkButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(12);
    button->setFont(font);
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, desktoppalette::accent());
    button->setPalette(pal);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; text-align: left; }"));
    return button;
}

} // namespace

DictationLanguagesEditor::DictationLanguagesEditor(DictationLanguagesEditorModel *model, QWidget *parent)
    : QWidget(parent), m_model(model), m_subtitle(new QLabel(this)), m_add(new QToolButton(this)),
      m_chips(new QWidget(this)), m_system(languageLinkButton(QStringLiteral("dictation-languages-use-system"), this)),
      m_any(languageLinkButton(QStringLiteral("dictation-languages-auto"), this))
{
    m_model->setParent(this);
    auto *title = new QLabel(QStringLiteral("Languages"), this);
    title->setTextFormat(Qt::PlainText);
    QFont titleFont = title->font();
    titleFont.setPixelSize(14);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    m_subtitle->setTextFormat(Qt::PlainText);
    QFont subtitleFont = m_subtitle->font();
    subtitleFont.setPixelSize(12);
    m_subtitle->setFont(subtitleFont);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);

    m_add->setObjectName(QStringLiteral("dictation-languages-add"));
    m_add->setText(QStringLiteral("Add language"));
    m_add->setPopupMode(QToolButton::InstantPopup);
    m_add->setAutoRaise(true);
    auto *menu = new QMenu(m_add);
    m_add->setMenu(menu);
    // The menu's entries are made when it opens, from the list as it is then.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (const DictationLanguage &entry : m_model->addableLanguages()) {
            QAction *action = menu->addAction(entry.second);
            action->setData(entry.first);
            const QString code = entry.first;
            connect(action, &QAction::triggered, this, [this, code] { m_model->add(code); });
        }
    });

    auto *text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(title);
    text->addWidget(m_subtitle);
    auto *header = new QHBoxLayout;
    header->addLayout(text, 1);
    header->addWidget(m_add, 0, Qt::AlignVCenter);

    new LanguageChipFlowLayout(6, m_chips);

    auto *suggestions = new QHBoxLayout;
    suggestions->setSpacing(14);
    suggestions->addWidget(m_system);
    m_any->setText(QStringLiteral("Detect any language"));
    suggestions->addWidget(m_any);
    suggestions->addStretch(1);
    connect(m_system, &QPushButton::clicked, this, [this] { m_model->useSystemLanguages(); });
    connect(m_any, &QPushButton::clicked, this, [this] { m_model->detectAnyLanguage(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(m_chips);
    column->addLayout(suggestions);

    connect(m_model, &DictationLanguagesEditorModel::changed, this, &DictationLanguagesEditor::refresh);
    m_model->refreshSystemLanguages();
    refresh();
}

QList<LanguageChip *> DictationLanguagesEditor::chips() const
{
    return m_chips->findChildren<LanguageChip *>(QString(), Qt::FindDirectChildrenOnly);
}

void DictationLanguagesEditor::showEvent(QShowEvent *event)
{
    m_model->refreshSystemLanguages();
    QWidget::showEvent(event);
}

void DictationLanguagesEditor::refresh()
{
    m_subtitle->setText(m_model->subtitle());
    m_add->setEnabled(m_model->canAdd());
    QLayout *flow = m_chips->layout();
    for (LanguageChip *chip : chips()) {
        flow->removeWidget(chip);
        chip->deleteLater();
        chip->setParent(nullptr);
    }
    const QStringList languages = m_model->languages();
    for (const QString &code : languages) {
        auto *chip = new LanguageChip(m_model->chipName(code), m_chips);
        connect(chip, &LanguageChip::removeRequested, this, [this, code] { m_model->remove(code); });
        flow->addWidget(chip);
    }
    m_chips->setVisible(!languages.isEmpty());
    m_system->setVisible(m_model->showsSystemLanguagesButton());
    m_system->setText(m_model->systemLanguagesButtonTitle());
    m_any->setVisible(m_model->showsDetectAnyButton());
}

#include "moc_DictationLanguagesEditor.cpp"
