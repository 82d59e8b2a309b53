#include "home/views/HistoryPage.h"

#include "foundation/OutsideText.h"

#include "home/HistoryPageModel.h"
#include "home/TranscriptionPlayback.h"
#include "home/core/AccentColors.h"

#include "settings/components/views/AppNameIcon.h"
#include "settings/components/views/DesktopListCard.h"
#include "settings/components/views/ChipFlowLayout.h"
#include "settings/components/views/FilterChip.h"
#include "settings/components/views/HeaderIconButton.h"
#include "settings/components/views/SearchIconField.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel *historyLabel(const QString &text, double points, QFont::Weight weight, QWidget *parent, bool secondary = false)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPointSizeF(points * 0.75);
    f.setWeight(weight);
    l->setFont(f);
    if (secondary)
        l->setForegroundRole(QPalette::PlaceholderText);
    return l;
}

} // namespace

HistoryPage::HistoryPage(HistoryPageModel &model, AppIconLookup &icons, SiteFavicon *favicons, QWidget *parent)
    : QWidget(parent), m_model(model), m_icons(icons), m_favicons(favicons)
{
    setAccessibleName(QStringLiteral("History"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *head = new QWidget(this);
    auto *headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(24, 24, 24, 4);
    headLayout->setSpacing(14);
    auto *headerRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(historyLabel(QStringLiteral("History"), 22, QFont::Bold, head));
    m_subtitle = historyLabel(QString(), 13, QFont::Normal, head, true);
    titles->addWidget(m_subtitle);
    headerRow->addLayout(titles);
    headerRow->addStretch();
    m_search = new SearchIconField(QStringLiteral("Search what you said"), 220, head);
    connect(m_search, &SearchIconField::textChanged, this,
            [this](const QString &text) { m_model.setSearchText(text); });
    headerRow->addWidget(m_search);
    m_device = new QToolButton(head);
    m_device->setPopupMode(QToolButton::InstantPopup);
    m_device->setFixedSize(28, 28);
    m_device->setAccessibleName(QStringLiteral("Devices"));
    auto *menu = new QMenu(m_device);
    auto *group = new QActionGroup(menu);
    for (HistoryDevice device : historydevice::allCases()) {
        QAction *a = menu->addAction(historydevice::label(device));
        a->setCheckable(true);
        a->setData(historydevice::rawValue(device));
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, device] { m_model.setDevice(device); });
    }
    m_device->setMenu(menu);
    headerRow->addWidget(m_device);
    m_refresh = new HeaderIconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"), false, head);
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    connect(m_refresh, &HeaderIconButton::clicked, this, [this] { m_model.load(); });
    headerRow->addWidget(m_refresh);
    headLayout->addLayout(headerRow);

    // The chips wrap onto more lines when the window is narrow: none runs past its edge.
    m_chipRow = new QWidget(head);
    new ChipFlowLayout(m_chipRow);
    headLayout->addWidget(m_chipRow);
    page->addWidget(head);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    page->addWidget(m_scroll, 1);

    connect(&m_model, &HistoryPageModel::changed, this, &HistoryPage::scheduleRebuild);
    rebuild();
}

HistoryPage::~HistoryPage() = default;

void HistoryPage::hideEvent(QHideEvent *event)
{
    // Leaving the page stops the recording that plays.
    m_model.leave();
    QWidget::hideEvent(event);
}

void HistoryPage::scheduleRebuild()
{
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildQueued = false;
        rebuild();
    });
}

QList<HistoryRow *> HistoryPage::rows() const
{
    return m_scroll->widget() ? m_scroll->widget()->findChildren<HistoryRow *>() : QList<HistoryRow *>();
}

QList<FilterChip *> HistoryPage::chips() const
{
    return m_chipRow->findChildren<FilterChip *>();
}

QWidget *HistoryPage::stateView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    switch (m_model.content()) {
    case HistoryPageModel::Content::Loading:
        column->setContentsMargins(24, 60, 24, 24);
        column->addWidget(historyLabel(QStringLiteral("Loading history..."), 13, QFont::Normal, view, true), 0,
                          Qt::AlignHCenter);
        break;
    case HistoryPageModel::Content::Error: {
        column->setContentsMargins(24, 80, 24, 24);
        column->setSpacing(16);
        column->addWidget(historyLabel(QStringLiteral("Couldn\u2019t load your history"), 17, QFont::DemiBold, view), 0,
                          Qt::AlignHCenter);
        auto *message = historyLabel(m_model.loadError().value_or(QString()), 13, QFont::Normal, view, true);
        message->setWordWrap(true);
        message->setAlignment(Qt::AlignCenter);
        column->addWidget(message);
        auto *retry = new QPushButton(QStringLiteral("Retry"), view);
        connect(retry, &QPushButton::clicked, this, [this] { m_model.load(); });
        column->addWidget(retry, 0, Qt::AlignHCenter);
        break;
    }
    case HistoryPageModel::Content::Empty: {
        const bool filtered = m_model.isFiltered();
        column->setContentsMargins(24, 80, 24, 24);
        column->setSpacing(12);
        column->addWidget(
            historyLabel(filtered ? QStringLiteral("Nothing matches") : QStringLiteral("No transcriptions yet"), 17,
                         QFont::DemiBold, view),
            0, Qt::AlignHCenter);
        auto *text = historyLabel(filtered ? QStringLiteral("Try another word, app or device.")
                                           : QStringLiteral("Hold your dictation keys in any app and talk. What you "
                                                            "say shows up here."),
                                  13, QFont::Normal, view, true);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        if (filtered) {
            auto *everything = new QPushButton(QStringLiteral("Show everything"), view);
            connect(everything, &QPushButton::clicked, this, [this] { m_model.showEverything(); });
            column->addWidget(everything, 0, Qt::AlignHCenter);
        }
        break;
    }
    case HistoryPageModel::Content::Sections: {
        column->setContentsMargins(24, 0, 24, 32);
        column->setSpacing(0);
        for (const HistoryPageModel::DayGroup &group : m_model.dayGroups()) {
            column->addWidget(new DesktopListSectionTitle(m_model.dayTitle(group.day), view));
            auto *card = new DesktopListCard(view);
            bool first = true;
            for (const TranscriptionHistoryItem &item : group.items) {
                if (!first)
                    card->addRow(new DesktopListDivider(44, card));
                first = false;
                HistoryRow::Inputs in;
                in.item = item;
                in.isOpen = m_model.openItemID() == item.id;
                in.playback = &m_model.playback();
                const QString id = item.id;
                HistoryPageModel *model = &m_model;
                in.onToggle = [model, id] { model->toggleOpen(id); };
                in.onCopy = [model, item] { model->copy(item); };
                in.onPaste = [model, item] { model->paste(item); };
                in.onAddWord = [model](const QString &word) { model->addWord(word); };
                in.onDelete = [this, item] {
                    m_model.requestDelete(item);
                    askDelete();
                };
                in.isDeleting = m_model.isDeleting(id);
                in.deleteError = m_model.deleteError(id);
                in.lineLimit = 2;
                in.wordState = &m_wordStates[id];
                in.icons = &m_icons;
                in.favicons = m_favicons;
                card->addRow(new HistoryRow(std::move(in), card));
            }
            column->addWidget(card);
        }
        break;
    }
    }
    column->addStretch();
    return view;
}

void HistoryPage::rebuild()
{
    m_subtitle->setText(m_model.subtitle());
    m_refresh->setEnabled(!m_model.isLoading());
    m_device->setVisible(m_model.serverFiltersByDevice());
    const HistoryDevice device = m_model.device();
    m_device->setText(historydevice::label(device).left(1));
    m_device->setToolTip(outsidetext::toolTip(QStringLiteral("Devices: ") + historydevice::label(device)));
    m_device->setAccessibleDescription(historydevice::label(device));
    for (QAction *a : m_device->menu()->actions())
        a->setChecked(a->data().toString() == historydevice::rawValue(device));
    if (m_search->text() != m_model.searchText())
        m_search->setText(m_model.searchText());

    // The chips: "All", then the first twelve applications.
    delete m_chipRow->layout();
    qDeleteAll(m_chipRow->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    auto *chips = new ChipFlowLayout(m_chipRow);
    chips->setContentsMargins(0, 1, 0, 1);
    const QStringList apps = m_model.chipApps();
    m_chipRow->setVisible(!m_model.appOptions().isEmpty());
    auto *all = new FilterChip(QStringLiteral("All"), !m_model.appFilter().has_value(), QString(), m_chipRow);
    connect(all, &FilterChip::clicked, this, [this] { m_model.setAppFilter(std::nullopt); });
    chips->addWidget(all);
    for (const QString &app : apps) {
        auto *chip = new FilterChip(app, m_model.isChipOn(app), QString(), m_chipRow);
        chip->setLeadingView(new AppNameIcon(app, 15, m_icons, m_favicons));
        connect(chip, &FilterChip::clicked, this, [this, app] { m_model.chooseApp(app); });
        chips->addWidget(chip);
    }

    const int scroll = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(stateView());
    if (old)
        old->deleteLater();
    QTimer::singleShot(0, m_scroll, [s = QPointer<QScrollArea>(m_scroll), scroll] {
        if (s && s->verticalScrollBar())
            s->verticalScrollBar()->setValue(scroll);
    });
}

void HistoryPage::askDelete()
{
    if (m_question)
        return;
    m_question = new QMessageBox(QMessageBox::Warning, QStringLiteral("Delete this dictation?"),
                                 QStringLiteral("Delete this dictation?"), QMessageBox::NoButton, this);
    m_question->setInformativeText(QStringLiteral("Its recording is deleted too. This can\u2019t be undone."));
    QPushButton *remove = m_question->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    m_question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    m_question->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_question, &QMessageBox::finished, this, [this, remove] {
        if (m_question && m_question->clickedButton() == remove)
            m_model.confirmDelete();
        else
            m_model.cancelDelete();
    });
    m_question->open();
}

#include "moc_HistoryPage.cpp"
