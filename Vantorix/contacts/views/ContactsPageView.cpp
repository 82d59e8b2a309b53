#include "contacts/views/ContactsPageView.h"

#include "foundation/OutsideText.h"

#include "settings/components/views/ContactCard.h"
#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QLabel *contactsText(const QString &text, int pixelSize, QFont::Weight weight, bool secondary, QWidget *parent)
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

QPixmap contactsSymbol(const QString &symbol, const QColor &color, int size, qreal ratio)
{
    QImage image = desktopsymbol::image(symbol, color, size, ratio);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

ContactsPageView::ContactsPageView(ContactsPageModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The header: the mode picker, the search box and the sync line.
    auto *header = new QWidget(this);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 24, 0, 0);
    headerLayout->setSpacing(16);
    auto *picker = new QWidget(header);
    picker->setMaximumWidth(300);
    auto *pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    m_calls = new QPushButton(QStringLiteral("Recent Calls"), picker);
    m_contacts = new QPushButton(QStringLiteral("Contacts"), picker);
    auto *group = new QButtonGroup(picker);
    for (QPushButton *b : {m_calls, m_contacts}) {
        b->setCheckable(true);
        group->addButton(b);
        pickerLayout->addWidget(b);
    }
    group->setExclusive(true);
    headerLayout->addWidget(picker, 0, Qt::AlignHCenter);

    auto *searchRow = new QWidget(header);
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(24, 0, 24, 16);
    m_search = new QLineEdit(searchRow);
    m_search->setClearButtonEnabled(true);
    QFont searchFont = m_search->font();
    searchFont.setPixelSize(16);
    m_search->setFont(searchFont);
    m_search->setAccessibleName(QStringLiteral("Search"));
    searchLayout->addWidget(m_search);
    headerLayout->addWidget(searchRow);

    m_syncLine = new QWidget(header);
    auto *syncLayout = new QHBoxLayout(m_syncLine);
    syncLayout->setContentsMargins(24, 0, 24, 0);
    syncLayout->setSpacing(8);
    m_syncSymbol = new QLabel(m_syncLine);
    m_syncSymbol->setTextFormat(Qt::PlainText);
    m_syncText = contactsText(QString(), 12, QFont::Normal, true, m_syncLine);
    syncLayout->addWidget(m_syncSymbol);
    syncLayout->addWidget(m_syncText);
    syncLayout->addStretch(1);
    headerLayout->addWidget(m_syncLine);
    root->addWidget(header);

    // The content.
    m_stack = new QStackedWidget(this);
    m_spinner = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->setContentsMargins(0, 60, 0, 0);
    auto *busy = new QProgressBar(m_spinner);
    busy->setRange(0, 0);
    busy->setMaximumWidth(160);
    busy->setTextVisible(false);
    spinnerLayout->addWidget(busy, 0, Qt::AlignHCenter);
    spinnerLayout->addStretch(1);
    m_stack->addWidget(m_spinner);

    m_empty = new QWidget(m_stack);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(24, 80, 24, 32);
    emptyLayout->setSpacing(16);
    m_emptySymbol = new QLabel(m_empty);
    m_emptySymbol->setTextFormat(Qt::PlainText);
    m_emptyTitle = contactsText(QString(), 22, QFont::DemiBold, false, m_empty);
    m_emptyMessage = contactsText(QString(), 14, QFont::Normal, true, m_empty);
    // The wrapped texts take the column's width (or the message its measure in
    // a centred row) and centre their lines: a wrapped label placed at its own
    // width gets the height of its lines at the column's, and is cut.
    m_emptyTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyMessage->setMaximumWidth(420);
    m_emptyMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyButton = new QPushButton(m_empty);
    emptyLayout->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    emptyLayout->addWidget(m_emptyTitle);
    auto *messageRow = new QHBoxLayout;
    messageRow->addStretch(1);
    messageRow->addWidget(m_emptyMessage, 100);
    messageRow->addStretch(1);
    emptyLayout->addLayout(messageRow);
    emptyLayout->addSpacing(8);
    emptyLayout->addWidget(m_emptyButton, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    m_stack->addWidget(m_empty);

    auto *callSearchBox = new QWidget(m_stack);
    auto *callSearchLayout = new QVBoxLayout(callSearchBox);
    callSearchLayout->setContentsMargins(0, 60, 0, 0);
    m_callSearch = contactsText(QStringLiteral("Call search not implemented yet"), 14, QFont::Normal, true,
                                callSearchBox);
    m_callSearch->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    callSearchLayout->addWidget(m_callSearch);
    callSearchLayout->addStretch(1);
    m_stack->addWidget(callSearchBox);

    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget(m_scroll);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(ContactsPageModel::kSidePadding, 0, ContactsPageModel::kSidePadding, 32);
    m_gridLayout->setHorizontalSpacing(ContactsPageModel::kCardSpacing);
    m_gridLayout->setVerticalSpacing(16);
    m_gridLayout->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(m_grid);
    m_stack->addWidget(m_scroll);
    root->addWidget(m_stack, 1);

    connect(m_calls, &QPushButton::clicked, this, [this] { m_model.setMode(ContactsPageModel::Mode::Calls); });
    connect(m_contacts, &QPushButton::clicked, this, [this] { m_model.setMode(ContactsPageModel::Mode::Contacts); });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) { m_model.setSearchText(text); });
    connect(m_emptyButton, &QPushButton::clicked, this, [this] {
        if (m_model.content() == ContactsPageModel::Content::Import)
            m_model.allowAccess();
        else if (m_model.content() == ContactsPageModel::Content::AccessDisabled)
            m_model.openPrivacySettings();
    });
    connect(&m_model, &ContactsPageModel::changed, this, &ContactsPageView::render);
    render();
}

QPushButton *ContactsPageView::modeButton(ContactsPageModel::Mode mode) const
{
    return mode == ContactsPageModel::Mode::Calls ? m_calls : m_contacts;
}

QList<ContactCard *> ContactsPageView::cards() const
{
    return m_cards;
}

void ContactsPageView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_model.appeared();
}

void ContactsPageView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (ContactsPageModel::columnsFor(width()) != m_columns)
        layOutCards();
}

void ContactsPageView::render()
{
    using Content = ContactsPageModel::Content;
    const bool contactsMode = m_model.mode() == ContactsPageModel::Mode::Contacts;
    m_contacts->setChecked(contactsMode);
    m_calls->setChecked(!contactsMode);
    m_search->setPlaceholderText(m_model.placeholder());
    if (m_search->text() != m_model.searchText())
        m_search->setText(m_model.searchText());

    const ContactsPageModel::SyncLine sync = m_model.syncLine();
    m_syncLine->setVisible(sync.shown);
    m_syncText->setText(sync.text);
    const qreal ratio = devicePixelRatioF();
    m_syncSymbol->setPixmap(contactsSymbol(sync.syncing ? QStringLiteral("arrow.triangle.2.circlepath.circle.fill")
                                                        : QStringLiteral("checkmark.circle.fill"),
                                           sync.syncing ? QColor(0x0a, 0x84, 0xff) : QColor(0x30, 0xd1, 0x58), 14,
                                           ratio));

    const Content content = m_model.content();
    switch (content) {
    case Content::Spinner:
        m_stack->setCurrentWidget(m_spinner);
        break;
    case Content::CallSearch:
        m_stack->setCurrentWidget(m_callSearch->parentWidget());
        break;
    case Content::Grid:
        m_stack->setCurrentWidget(m_scroll);
        break;
    case Content::Import:
    case Content::AccessDisabled:
    case Content::NothingFound:
    case Content::NoCalls: {
        const ContactsPageModel::EmptyState s = m_model.emptyState();
        m_emptySymbol->setPixmap(contactsSymbol(s.symbol, desktoppalette::secondary(palette()), s.symbolSize, ratio));
        m_emptyTitle->setText(s.title);
        m_emptyMessage->setText(s.message);
        m_emptyMessage->setVisible(!s.message.isEmpty());
        m_emptyButton->setText(s.button);
        m_emptyButton->setVisible(!s.button.isEmpty());
        m_emptyButton->setDefault(s.prominentButton);
        m_stack->setCurrentWidget(m_empty);
        break;
    }
    }
    const QList<ContactInfo> visible = content == Content::Grid ? m_model.visibleContacts() : QList<ContactInfo>{};
    if (visible != m_shown) {
        m_shown = visible;
        qDeleteAll(m_cards);
        m_cards.clear();
        for (const ContactInfo &contact : m_shown) {
            auto *card = new ContactCard(contact, m_grid);
            card->setMinimumWidth(ContactsPageModel::kMinimumCardWidth);
            card->setAccessibleName(outsidetext::accessibleText(contact.displayName()));
            connect(card, &ContactCard::tapped, this, [this, contact] { m_model.tapped(contact); });
            connect(card, &ContactCard::callRequested, this, [this, contact] { m_model.callRequested(contact); });
            m_cards.append(card);
        }
        m_columns = 0;
        layOutCards();
    }
}

void ContactsPageView::layOutCards()
{
    m_columns = ContactsPageModel::columnsFor(width());
    while (m_gridLayout->count() > 0)
        delete m_gridLayout->takeAt(0);
    for (int c = 0; c < 8; ++c)
        m_gridLayout->setColumnStretch(c, c < m_columns ? 1 : 0);
    for (int i = 0; i < m_cards.size(); ++i)
        m_gridLayout->addWidget(m_cards.at(i), i / m_columns, i % m_columns);
}

#include "moc_ContactsPageView.cpp"
