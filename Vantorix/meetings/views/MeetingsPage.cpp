#include "meetings/views/MeetingsPage.h"

#include "meetings/core/MeetingsStore.h"
#include "meetings/views/CallRecordingBanner.h"
#include "meetings/views/MeetingDetailView.h"
#include "meetings/views/MeetingHistoryCard.h"
#include "meetings/views/MeetingNoticeRow.h"
#include "meetings/views/MeetingStatusLabel.h"
#include "meetings/views/MeetingWidgets.h"
#include "meetings/views/NewMeetingSheet.h"
#include "settings/components/views/HeaderIconButton.h"
#include "settings/components/views/SearchIconField.h"
#include "settings/views/DesktopPageHeader.h"
#include "settings/views/DesktopPalette.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

MeetingsPage::MeetingsPage(MeetingsPageModel &model, const MeetingsViewServices &services, QWidget *parent)
    : QWidget(parent), m_model(model), m_s(services)
{
    setObjectName(QStringLiteral("meetings-page"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    root->addWidget(scroll);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 32);
    column->setSpacing(0);

    auto *trailing = new QWidget;
    auto *controls = new QHBoxLayout(trailing);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(6);
    m_search = new SearchIconField(QStringLiteral("Search your meetings"), 220, trailing);
    controls->addWidget(m_search);
    m_refresh = new HeaderIconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"), false, trailing);
    controls->addWidget(m_refresh);
    m_new = new QPushButton(QStringLiteral("+  New meeting"), trailing);
    m_new->setObjectName(QStringLiteral("new-meeting-button"));
    m_new->setToolTip(QStringLiteral("Send the notetaker to a call"));
    m_new->setAccessibleName(QStringLiteral("New meeting"));
    m_new->setMinimumHeight(28);
    QFont nf = m_new->font();
    nf.setPixelSize(13);
    nf.setWeight(QFont::DemiBold);
    m_new->setFont(nf);
    m_new->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 8px; "
                                        "padding: 0 12px; }")
                             .arg(desktoppalette::accent().name()));
    controls->addWidget(m_new);
    column->addWidget(
        new DesktopPageHeader({QStringLiteral("Meetings"), QString(), std::nullopt, {}, trailing}, content));
    column->addSpacing(18);

    m_banner = new CallRecordingBanner(
        {services.store, services.signedInEmail, services.labels, services.openUrl, services.showFile}, content);
    column->addWidget(m_banner);
    column->addSpacing(14);

    m_spinner = new QWidget(content);
    auto *spin = new QHBoxLayout(m_spinner);
    spin->setContentsMargins(0, 40, 0, 40);
    auto *bar = new QProgressBar(m_spinner);
    bar->setRange(0, 0);
    bar->setMaximumWidth(120);
    bar->setTextVisible(false);
    spin->addWidget(bar, 0, Qt::AlignHCenter);
    column->addWidget(m_spinner);

    m_list = new QWidget(content);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(10);
    column->addWidget(m_list);

    m_empty = new QWidget(content);
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 64, 0, 64);
    empty->setSpacing(6);
    m_emptyTitle = meetingwidgets::text(QString(), 14, QFont::DemiBold, false, m_empty);
    m_emptyTitle->setObjectName(QStringLiteral("meetings-empty-title"));
    m_emptyTitle->setAlignment(Qt::AlignHCenter);
    m_emptyMessage = meetingwidgets::text(QString(), 12, QFont::Normal, true, m_empty);
    m_emptyMessage->setObjectName(QStringLiteral("meetings-empty-message"));
    m_emptyMessage->setAlignment(Qt::AlignHCenter);
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyMessage);
    column->addWidget(m_empty);
    column->addStretch(1);
    scroll->setWidget(content);

    connect(m_search, &SearchIconField::textChanged, &m_model, &MeetingsPageModel::setSearchText);
    connect(m_refresh, &HeaderIconButton::clicked, &m_model, &MeetingsPageModel::refresh);
    connect(m_new, &QPushButton::clicked, &m_model, &MeetingsPageModel::newMeeting);
    connect(&m_model, &MeetingsPageModel::newMeetingRequested, this, &MeetingsPage::openNewMeeting);
    connect(&m_model, &MeetingsPageModel::changed, this, [this] {
        refresh();
        if (isVisible())
            takeAskedCall();
    });
    refresh();
}

MeetingsPage::~MeetingsPage()
{
    m_model.hidden();
}

void MeetingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.shown();
    takeAskedCall();
}

void MeetingsPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model.hidden();
}

void MeetingsPage::takeAskedCall()
{
    const QString asked = m_model.takePendingAskedCall();
    if (!asked.isEmpty())
        openNewMeeting(asked);
}

void MeetingsPage::openNewMeeting(const QString &askedCall)
{
    if (m_sheet)
        m_sheet->close();
    m_sheet = new NewMeetingSheet(m_s, askedCall, this);
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}

void MeetingsPage::openDetail(const VantorixMeeting &meeting)
{
    if (m_detail)
        m_detail->close();
    m_detail = new MeetingDetailView(m_s, meeting, this);
    m_detail->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_detail, &MeetingDetailView::copied, &m_model, &MeetingsPageModel::copied);
    m_detail->open();
}

void MeetingsPage::refresh()
{
    const MeetingsPageModel::State state = m_model.state();
    m_refresh->setEnabled(m_model.canRefresh());
    m_spinner->setVisible(state == MeetingsPageModel::State::FirstLoad);
    m_list->setVisible(state == MeetingsPageModel::State::List);
    m_empty->setVisible(state != MeetingsPageModel::State::FirstLoad && state != MeetingsPageModel::State::List);
    m_emptyTitle->setText(m_model.emptyTitle());
    m_emptyMessage->setText(m_model.emptyMessage());

    // Cards are kept by meeting (found by id) and made only for meetings new
    // to the list; the layout is touched only where the order changed, so a
    // refresh that changes one meeting costs one card, not the whole list.
    const QList<VantorixMeeting> meetings = state == MeetingsPageModel::State::List ? m_model.filtered()
                                                                                    : QList<VantorixMeeting>();
    QHash<QString, MeetingHistoryCard *> kept;
    kept.reserve(m_cards.size());
    for (MeetingHistoryCard *c : std::as_const(m_cards))
        kept.insert(c->meeting().id, c);
    QList<MeetingHistoryCard *> next;
    next.reserve(meetings.size());
    for (const VantorixMeeting &m : meetings) {
        // A second meeting of the same id gets a card of its own.
        MeetingHistoryCard *card = kept.take(m.id);
        if (card) {
            if (!(card->meeting() == m))
                card->setMeeting(m);
        } else {
            card = new MeetingHistoryCard(m_s, m, m_list);
            connect(card, &MeetingHistoryCard::openRequested, this, &MeetingsPage::openDetail);
            ++m_work.cardsMade;
        }
        next << card;
    }
    for (MeetingHistoryCard *gone : std::as_const(kept)) {
        m_listLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    m_cards = next;
    for (int i = 0; i < m_cards.size(); ++i) {
        QLayoutItem *item = m_listLayout->itemAt(i);
        if (item && item->widget() == m_cards[i])
            continue;
        m_listLayout->removeWidget(m_cards[i]);
        m_listLayout->insertWidget(i, m_cards[i]);
        ++m_work.cardsMoved;
    }
}

#include "moc_MeetingsPage.cpp"
