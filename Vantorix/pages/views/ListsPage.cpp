#include "pages/views/ListsPage.h"

#include "foundation/OutsideText.h"

#include "pages/ListsPageModel.h"
#include "desktop/views/DesktopPalette.h"
#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPageHeader.h"
#include "settings/views/ElidedLabel.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMinCardWidth = 260;
constexpr int kGap = 16;
constexpr int kMargin = 24;

QLabel *listsStyledLabel(QLabel *l, const QString &text, double points, QFont::Weight weight, const QColor &color,
                         Qt::Alignment alignment)
{
    l->setText(text);
    QFont f = l->font();
    f.setPointSizeF(points);
    f.setWeight(weight);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    l->setAlignment(alignment);
    return l;
}

QLabel *label(const QString &text, QWidget *parent, double points, QFont::Weight weight, const QColor &color,
              Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    return listsStyledLabel(l, text, points, weight, color, alignment);
}

// A centred column of state texts (loading, failure, empty states).
QWidget *stateColumn(QWidget *parent, int top)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(kMargin, top, kMargin, kMargin);
    column->setSpacing(16);
    column->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return box;
}

QPushButton *filledButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    b->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: 10px;"
                                    " padding: 12px 24px; font-weight: 600; }")
                         .arg(desktoppalette::accentBlue().name()));
    return b;
}

} // namespace

ListsPage::ListsPage(ListsPageModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("lists-page"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_headerSlot = new QVBoxLayout;
    m_headerSlot->setContentsMargins(kMargin, 16, kMargin, 12);
    root->addLayout(m_headerSlot);

    // The list-name composer: a new list's name, or a list's new title.
    m_composer = new QFrame(this);
    m_composer->setObjectName(QStringLiteral("list-name-composer"));
    m_composer->setStyleSheet(QStringLiteral("#list-name-composer { border: 1px solid rgba(%1, %2, %3, 64);"
                                             " border-radius: 12px; }")
                                  .arg(desktoppalette::accentBlue().red())
                                  .arg(desktoppalette::accentBlue().green())
                                  .arg(desktoppalette::accentBlue().blue()));
    auto *composerRow = new QHBoxLayout(m_composer);
    composerRow->setContentsMargins(0, 0, 8, 0);
    m_composerSymbol = new QLabel(m_composer);
    m_composerSymbol->setTextFormat(Qt::PlainText);
    m_composerSymbol->setFixedWidth(42);
    m_composerSymbol->setAlignment(Qt::AlignCenter);
    composerRow->addWidget(m_composerSymbol);
    m_nameField = new QLineEdit(m_composer);
    m_nameField->setFrame(false);
    m_nameField->setAccessibleName(QStringLiteral("List name"));
    QFont nameFont = m_nameField->font();
    nameFont.setPointSizeF(14);
    m_nameField->setFont(nameFont);
    m_nameField->setMinimumHeight(40);
    composerRow->addWidget(m_nameField, 1);
    m_check = new QToolButton(m_composer);
    m_check->setText(QStringLiteral("✓"));
    m_check->setToolTip(QStringLiteral("Save"));
    m_check->setFixedSize(36, 36);
    composerRow->addWidget(m_check);
    auto *composerBox = new QVBoxLayout;
    composerBox->setContentsMargins(kMargin, 0, kMargin, 16);
    composerBox->addWidget(m_composer);
    root->addLayout(composerBox);
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setListNameDraft(text); });
    connect(m_nameField, &QLineEdit::returnPressed, this, [this] { m_model.submitListName(); });
    connect(m_check, &QToolButton::clicked, this, [this] { m_model.submitListName(); });

    m_modes = new QStackedWidget(this);
    root->addWidget(m_modes, 1);
    m_overviewScroll = new QScrollArea(m_modes);
    m_overviewScroll->setWidgetResizable(true);
    m_overviewScroll->setFrameShape(QFrame::NoFrame);
    m_modes->addWidget(m_overviewScroll);

    // The open list: its item composer (no add button: Return adds), then its items.
    auto *itemsView = new QWidget(m_modes);
    auto *itemsColumn = new QVBoxLayout(itemsView);
    itemsColumn->setContentsMargins(0, 0, 0, 0);
    itemsColumn->setSpacing(0);
    auto *itemComposer = new QFrame(itemsView);
    itemComposer->setObjectName(QStringLiteral("item-composer"));
    itemComposer->setStyleSheet(
        QStringLiteral("#item-composer { border: 1px solid rgba(128, 128, 128, 60); border-radius: 12px; }"));
    auto *itemRow = new QHBoxLayout(itemComposer);
    itemRow->setContentsMargins(16, 8, 16, 8);
    itemRow->setSpacing(12);
    auto *plus = new QLabel(itemComposer);
    plus->setTextFormat(Qt::PlainText);
    plus->setPixmap(desktopsymbol::icon(QStringLiteral("plus"), desktoppalette::accentBlue(), 20, devicePixelRatioF())
                        .pixmap(20, 20));
    itemRow->addWidget(plus);
    m_itemField = new QLineEdit(itemComposer);
    m_itemField->setFrame(false);
    m_itemField->setPlaceholderText(QStringLiteral("Add a new item..."));
    m_itemField->setAccessibleName(QStringLiteral("New item"));
    QFont itemFont = m_itemField->font();
    itemFont.setPointSizeF(15);
    m_itemField->setFont(itemFont);
    itemRow->addWidget(m_itemField, 1);
    auto *itemBox = new QVBoxLayout;
    itemBox->setContentsMargins(kMargin, 0, kMargin, 8);
    itemBox->addWidget(itemComposer);
    m_itemError = new QLabel(itemsView);
    m_itemError->setObjectName(QStringLiteral("item-error"));
    m_itemError->setWordWrap(true);
    m_itemError->setTextFormat(Qt::PlainText);
    QPalette errorPalette = m_itemError->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xd9, 0x30, 0x25));
    m_itemError->setPalette(errorPalette);
    itemBox->addWidget(m_itemError);
    itemsColumn->addLayout(itemBox);
    m_itemsScroll = new QScrollArea(itemsView);
    m_itemsScroll->setWidgetResizable(true);
    m_itemsScroll->setFrameShape(QFrame::NoFrame);
    itemsColumn->addWidget(m_itemsScroll, 1);
    m_modes->addWidget(itemsView);
    connect(m_itemField, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setNewItemText(text); });
    connect(m_itemField, &QLineEdit::returnPressed, this, [this] { m_model.addItem(); });

    connect(&m_model, &ListsPageModel::changed, this, &ListsPage::refresh);
    refresh();
}

void ListsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model.reloadLists();
}

void ListsPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (columnCount() != m_columns && !m_model.selectedList())
        refreshOverview();
}

int ListsPage::columnCount() const
{
    const int width = m_overviewScroll->viewport()->width() - 2 * kMargin;
    return std::max(1, (width + kGap) / (kMinCardWidth + kGap));
}

void ListsPage::refresh()
{
    refreshHeader();
    const bool composer = m_model.showsComposer();
    const bool opening = composer && m_composer->isHidden();
    m_composer->setVisible(composer);
    if (opening)
        m_nameField->setFocus();
    if (composer) {
        const bool renaming = m_model.editingListId().has_value();
        m_nameField->setPlaceholderText(renaming ? QStringLiteral("Rename list")
                                                 : QStringLiteral("Name your new list"));
        m_composerSymbol->setPixmap(desktopsymbol::icon(renaming ? QStringLiteral("pencil") : QStringLiteral("plus"),
                                                        desktoppalette::accentBlue(), 15, devicePixelRatioF())
                                        .pixmap(15, 15));
        if (m_nameField->text() != m_model.listNameDraft())
            m_nameField->setText(m_model.listNameDraft());
        const bool can = m_model.canSubmitListName();
        m_check->setEnabled(can);
        m_check->setStyleSheet(QStringLiteral("QToolButton { color: white; border-radius: 18px; background: %1;"
                                              " font-weight: bold; }")
                                   .arg(can ? desktoppalette::accentBlue().name() : QStringLiteral("#b3b3b3")));
    }
    if (m_model.selectedList()) {
        if (m_modes->currentIndex() != 1 && !composer)
            m_itemField->setFocus();
        m_modes->setCurrentIndex(1);
        refreshItems();
    } else {
        m_modes->setCurrentIndex(0);
        refreshOverview();
    }
}

void ListsPage::refreshHeader()
{
    delete m_header;
    DesktopPageHeader::Fields fields;
    fields.title = m_model.title();
    fields.subtitle = m_model.subtitle();
    fields.backLabel = m_model.backLabel();
    fields.backAction = [this] { m_model.goBack(); };
    m_headerButton = new QToolButton;
    m_headerButton->setObjectName(QStringLiteral("lists-header-button"));
    m_headerButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_headerButton->setCursor(Qt::PointingHandCursor);
    QString symbol, word;
    QColor tint = desktoppalette::accentBlue();
    switch (m_model.headerButton()) {
    case ListsPageModel::HeaderButton::Cancel:
        word = QStringLiteral("Cancel");
        tint = desktoppalette::primary(this);
        break;
    case ListsPageModel::HeaderButton::NewList:
        symbol = QStringLiteral("plus");
        word = QStringLiteral("New List");
        break;
    case ListsPageModel::HeaderButton::Rename:
        symbol = QStringLiteral("pencil");
        word = QStringLiteral("Rename");
        break;
    }
    m_headerButton->setText(word);
    if (!symbol.isEmpty())
        m_headerButton->setIcon(desktopsymbol::icon(symbol, tint, 12, devicePixelRatioF()));
    m_headerButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: rgba(%2, %3, %4, 31);"
                                                 " border: none; border-radius: 10px; padding: 10px 16px;"
                                                 " font-weight: 600; }")
                                      .arg(tint.name())
                                      .arg(tint.red())
                                      .arg(tint.green())
                                      .arg(tint.blue()));
    connect(m_headerButton, &QToolButton::clicked, this, [this] { m_model.headerButtonTapped(); });
    fields.trailing = m_headerButton;
    m_header = new DesktopPageHeader(std::move(fields), this);
    m_headerSlot->addWidget(m_header);
}

void ListsPage::refreshOverview()
{
    m_columns = columnCount();
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    const QColor secondary = desktoppalette::secondary(this);
    switch (m_model.overview()) {
    case ListsPageModel::Overview::Loading: {
        QWidget *box = stateColumn(content, 60);
        box->layout()->addWidget(
            label(QStringLiteral("Loading lists..."), box, 13, QFont::Normal, secondary, Qt::AlignCenter));
        column->addWidget(box);
        break;
    }
    case ListsPageModel::Overview::Failed: {
        QWidget *box = stateColumn(content, 80);
        box->layout()->addWidget(
            label(QStringLiteral("⚠"), box, 36, QFont::Normal, QColor(0xff, 0x95, 0x00), Qt::AlignCenter));
        box->layout()->addWidget(label(QStringLiteral("Failed to Load Lists"), box, 17, QFont::DemiBold,
                                       desktoppalette::primary(this), Qt::AlignCenter));
        QLabel *why = label(m_model.error().value_or(QString()), box, 13, QFont::Normal, secondary, Qt::AlignCenter);
        why->setWordWrap(true);
        box->layout()->addWidget(why);
        QPushButton *retry = filledButton(QStringLiteral("Retry"), box);
        connect(retry, &QPushButton::clicked, this, [this] { m_model.reloadLists(); });
        box->layout()->addWidget(retry);
        box->layout()->setAlignment(retry, Qt::AlignHCenter);
        column->addWidget(box);
        break;
    }
    case ListsPageModel::Overview::Empty: {
        QWidget *box = stateColumn(content, 60);
        auto *symbol = new QLabel(box);
        symbol->setTextFormat(Qt::PlainText);
        symbol->setPixmap(
            desktopsymbol::icon(QStringLiteral("checklist"), desktoppalette::secondary(this), 64, devicePixelRatioF())
                .pixmap(64, 64));
        symbol->setAlignment(Qt::AlignCenter);
        box->layout()->addWidget(symbol);
        box->layout()->addWidget(label(QStringLiteral("No Lists Yet"), box, 17, QFont::DemiBold,
                                       desktoppalette::primary(this), Qt::AlignCenter));
        box->layout()->addWidget(label(QStringLiteral("Create lists to organize your tasks,\nnotes, and ideas."), box,
                                       13, QFont::Normal, secondary, Qt::AlignCenter));
        QPushButton *first = filledButton(QStringLiteral("Create First List"), box);
        connect(first, &QPushButton::clicked, this, [this] { m_model.openNewListComposer(); });
        box->layout()->addWidget(first);
        box->layout()->setAlignment(first, Qt::AlignHCenter);
        column->addWidget(box);
        break;
    }
    case ListsPageModel::Overview::Cards: {
        auto *grid = new QGridLayout;
        grid->setContentsMargins(kMargin, 0, kMargin, 32);
        grid->setSpacing(kGap);
        int index = 0;
        for (const VantorixList &list : m_model.lists()) {
            auto *card = new ListCard(list.title, ListsPageModel::itemCountText(list.item_count),
                                      list.item_count.value_or(0),
                                      ListsPageModel::listColor(list.color, desktoppalette::accentBlue()), content);
            connect(card, &ListCard::opened, this, [this, list] { m_model.selectList(list); });
            connect(card, &ListCard::renameRequested, this, [this, list] { m_model.startRenaming(list); });
            connect(card, &ListCard::deleteRequested, this, [this, list] { m_model.deleteList(list); });
            grid->addWidget(card, index / m_columns, index % m_columns);
            ++index;
        }
        for (int c = 0; c < m_columns; ++c)
            grid->setColumnStretch(c, 1);
        column->addLayout(grid);
        break;
    }
    }
    column->addStretch(1);
    m_overviewScroll->setWidget(content);
    m_overview = content;
}

void ListsPage::refreshItems()
{
    if (m_itemField->text() != m_model.newItemText())
        m_itemField->setText(m_model.newItemText());
    m_itemError->setText(m_model.itemError().value_or(QString()));
    m_itemError->setVisible(m_model.itemError().has_value());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, 0, kMargin, 32);
    column->setSpacing(2);
    const QColor secondary = desktoppalette::secondary(this);
    if (m_model.isLoadingItems()) {
        column->addWidget(label(QStringLiteral("Loading…"), content, 13, QFont::Normal, secondary, Qt::AlignCenter));
    } else if (m_model.items().isEmpty()) {
        column->addSpacing(40);
        column->addWidget(
            label(QStringLiteral("No items yet"), content, 14, QFont::DemiBold, secondary, Qt::AlignCenter));
        column->addWidget(label(QStringLiteral("Type above to add your first item"), content, 12, QFont::Normal,
                                secondary, Qt::AlignCenter));
    } else {
        for (const VantorixListItem &item : m_model.items()) {
            auto *row = new ListItemRow(item.content, item.is_completed, item.notes && !item.notes->isEmpty(), content);
            connect(row->circle(), &QToolButton::clicked, this, [this, item] { m_model.toggleItem(item); });
            connect(row, &ListItemRow::deleteRequested, this, [this, item] { m_model.deleteItem(item); });
            column->addWidget(row);
        }
    }
    column->addStretch(1);
    m_itemsScroll->setWidget(content);
    m_itemsContent = content;
}

ListCard::ListCard(const QString &title, const QString &countText, qint64 count, const QColor &color, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("list-card"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(outsidetext::accessibleText(title));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *top = new QHBoxLayout;
    auto *badge = new QLabel(this);
    badge->setTextFormat(Qt::PlainText);
    badge->setFixedSize(36, 36);
    badge->setAlignment(Qt::AlignCenter);
    badge->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 38); border-radius: 10px;")
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue()));
    badge->setPixmap(desktopsymbol::icon(QStringLiteral("checklist"), color, 16, devicePixelRatioF()).pixmap(16, 16));
    top->addWidget(badge);
    top->addStretch(1);
    top->addWidget(label(QString::number(count), this, 22, QFont::Bold, desktoppalette::primary(this)));
    column->addLayout(top);
    // One line, cut with "…" to the card's width.
    QLabel *name = listsStyledLabel(new ElidedLabel(QString(), this), title, 16, QFont::DemiBold,
                                    desktoppalette::primary(this), Qt::AlignLeft | Qt::AlignVCenter);
    name->setObjectName(QStringLiteral("list-title"));
    column->addWidget(name);
    QLabel *items = label(countText, this, 12, QFont::Normal, desktoppalette::secondary(this));
    items->setObjectName(QStringLiteral("list-count"));
    column->addWidget(items);
}

void ListCard::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release (the click) comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void ListCard::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT opened();
}

void ListCard::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *rename = menu.addAction(QStringLiteral("Rename"));
    menu.addSeparator();
    QAction *remove = menu.addAction(QStringLiteral("Delete"));
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == rename)
        Q_EMIT renameRequested();
    else if (chosen == remove)
        Q_EMIT deleteRequested();
}

void ListCard::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 1.5, -0.5, -2.5);
    QColor shadow(0x0b, 0x1f, 0x44);
    shadow.setAlphaF(0.06);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(box.translated(0, 2), 16, 16);
    QColor fill = palette().color(QPalette::Base);
    fill.setAlphaF(0.9);
    p.setBrush(fill);
    QColor border(0xcf, 0xe0, 0xff);
    border.setAlphaF(0.6);
    p.setPen(QPen(border, 1));
    p.drawRoundedRect(box, 16, 16);
}

CompletionCircle::CompletionCircle(bool completed, QWidget *parent) : QToolButton(parent), m_completed(completed)
{
    setObjectName(QStringLiteral("completion-circle"));
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
    setToolTip(completed ? QStringLiteral("Mark as not completed") : QStringLiteral("Mark as completed"));
}

void CompletionCircle::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5);
    if (m_completed) {
        desktopsymbol::paint(p, rect(), QStringLiteral("checkmark.circle.fill"), desktoppalette::accentBlue(), 20);
        return;
    }
    QColor ring = desktoppalette::secondary(this);
    ring.setAlphaF(0.5);
    p.setPen(QPen(ring, 1.5));
    p.drawEllipse(box);
}

ListItemRow::ListItemRow(const QString &content, bool completed, bool hasNotes, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("list-item-row"));
    setStyleSheet(QStringLiteral("#list-item-row { background: rgba(128, 128, 128, 20); border-radius: 10px; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    m_circle = new CompletionCircle(completed, this);
    row->addWidget(m_circle);
    // At most two lines, cut after the second.
    QLabel *text = label(QString(), this, 15, QFont::Normal,
                         completed ? desktoppalette::secondary(this) : desktoppalette::primary(this));
    text->setObjectName(QStringLiteral("item-text"));
    text->setWordWrap(true);
    QFont f = text->font();
    f.setStrikeOut(completed);
    text->setFont(f);
    const QFontMetrics metrics(f);
    text->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    text->setText(content);
    text->setToolTip(outsidetext::toolTip(content));
    row->addWidget(text, 1);
    if (hasNotes) {
        QLabel *note = label(QStringLiteral("✎"), this, 12, QFont::Normal, desktoppalette::secondary(this));
        note->setObjectName(QStringLiteral("note-mark"));
        note->setToolTip(QStringLiteral("This item has notes"));
        row->addWidget(note);
    }
}

void ListItemRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *remove = menu.addAction(QStringLiteral("Delete"));
    if (menu.exec(event->globalPos()) == remove)
        Q_EMIT deleteRequested();
}

#include "moc_ListsPage.cpp"
