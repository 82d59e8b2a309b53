#include "playbooks/views/PlaybookListView.h"

#include "foundation/OutsideText.h"

#include "playbooks/views/PlaybookSymbol.h"
#include "settings/components/views/RowIconButton.h"
#include "settings/views/DesktopPalette.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QHoverEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

// ---- The rows ------------------------------------------------------------------------------

void PlaybookRowsModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

QVariant PlaybookRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row.playbook.name;
    case Qt::AccessibleDescriptionRole:
        return row.symbolName;
    case Qt::ToolTipRole:
        return outsidetext::toolTip(row.tooltip);
    case SymbolRole:
        return row.symbol;
    case DescriptionRole:
        return row.description.value_or(QString());
    case CountRole:
        return row.count;
    case CaptionRole:
        return row.caption.value_or(QString());
    case IdRole:
        return row.playbook.id;
    default:
        return {};
    }
}

// ---- Drawing -------------------------------------------------------------------------------

QRect PlaybookRowDelegate::iconRect(const QRect &row)
{
    return QRect(row.left() + 14, row.top(), 20, row.height());
}

QRect PlaybookRowDelegate::chevronRect(const QRect &row)
{
    return QRect(row.right() - 14 - 12 + 1, row.top(), 12, row.height());
}

QRect PlaybookRowDelegate::captionRect(const QRect &row)
{
    return QRect(chevronRect(row).left() - 12 - kCaptionWidth, row.top(), kCaptionWidth, row.height());
}

QRect PlaybookRowDelegate::countRect(const QRect &row)
{
    return QRect(captionRect(row).left() - 12 - kCountWidth, row.top(), kCountWidth, row.height());
}

QRect PlaybookRowDelegate::actionsRect(const QRect &row)
{
    return QRect(countRect(row).left() - 12 - kActionsWidth, row.top() + (row.height() - 24) / 2, kActionsWidth, 24);
}

QRect PlaybookRowDelegate::textRect(const QRect &row)
{
    const int left = iconRect(row).right() + 1 + 12;
    return QRect(left, row.top() + 9, std::max(0, actionsRect(row).left() - 12 - left), row.height() - 18);
}

QSize PlaybookRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    return QSize(0, rowHeight(!index.data(PlaybookRowsModel::DescriptionRole).toString().isEmpty()));
}

void PlaybookRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row = option.rect;
    const QPalette &palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, desktoppalette::primary(palette, 0.05));
    const QColor secondary = desktoppalette::secondary(palette);
    playbooksymbol::paint(*painter, QRectF(iconRect(row)), index.data(PlaybookRowsModel::SymbolRole).toString(),
                          secondary, 15);

    QFont nameFont = option.font;
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::Medium);
    QFont smallFont = option.font;
    smallFont.setPixelSize(12);
    const QRect text = textRect(row);
    const QString description = index.data(PlaybookRowsModel::DescriptionRole).toString();
    painter->setPen(palette.color(QPalette::WindowText));
    painter->setFont(nameFont);
    const QFontMetrics nameMetrics(nameFont);
    const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width());
    if (description.isEmpty()) {
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, name);
    } else {
        const QRect nameLine(text.left(), text.top(), text.width(), nameMetrics.height());
        painter->drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter, name);
        painter->setFont(smallFont);
        painter->setPen(secondary);
        const QFontMetrics smallMetrics(smallFont);
        painter->drawText(QRect(text.left(), nameLine.bottom() + 3, text.width(), smallMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          smallMetrics.elidedText(description, Qt::ElideRight, text.width()));
    }
    painter->setFont(smallFont);
    painter->setPen(secondary);
    painter->drawText(countRect(row), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(PlaybookRowsModel::CountRole).toString());
    painter->drawText(captionRect(row), Qt::AlignRight | Qt::AlignVCenter,
                      index.data(PlaybookRowsModel::CaptionRole).toString());
    playbooksymbol::paint(*painter, QRectF(chevronRect(row)), QStringLiteral("chevron.right"),
                          desktoppalette::primary(palette, 0.3), 11);
    // The divider below every row but the last, inset on its leading side.
    if (index.row() + 1 < index.model()->rowCount()) {
        painter->setPen(QPen(desktoppalette::primary(palette, 0.1), 1));
        painter->drawLine(QPointF(row.left() + 14, row.bottom() + 0.5), QPointF(row.right(), row.bottom() + 0.5));
    }
    painter->restore();
}

// ---- The view ------------------------------------------------------------------------------

PlaybookListView::PlaybookListView(QWidget *parent) : QListView(parent), m_delegate(this)
{
    setModel(&m_model);
    setItemDelegate(&m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Playbook list"));
    // Beside the list, not in its viewport: screen readers reach a list's rows
    // only, and the buttons must be reachable.
    m_actions = new QWidget(parent ? parent : viewport());
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(2);
    m_rename = new RowIconButton(QStringLiteral("pencil"), QStringLiteral("Rename"), false, m_actions);
    m_delete = new RowIconButton(QStringLiteral("trash"), QStringLiteral("Delete"), true, m_actions);
    actions->addWidget(m_rename);
    actions->addWidget(m_delete);
    m_actions->hide();
    connect(m_rename, &QAbstractButton::clicked, this, [this] {
        if (const auto playbook = playbookAt(m_hovered))
            Q_EMIT renameRequested(*playbook);
    });
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (const auto playbook = playbookAt(m_hovered))
            Q_EMIT deleteRequested(*playbook);
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (const auto playbook = playbookAt(index.row()))
            Q_EMIT openRequested(*playbook);
    });
    connect(this, &QAbstractItemView::entered, this,
            [this](const QModelIndex &index) { setHoveredRow(index.isValid() ? index.row() : -1); });
}

void PlaybookListView::setRows(QList<PlaybookRowsModel::Row> rows)
{
    int height = 0;
    for (const PlaybookRowsModel::Row &row : rows)
        height += PlaybookRowDelegate::rowHeight(row.description.has_value());
    m_hovered = -1;
    m_actions->hide();
    m_model.setRows(std::move(rows));
    // The page scrolls; the list shows every row.
    setFixedHeight(height);
}

std::optional<VantorixPlaybook> PlaybookListView::playbookAt(int row) const
{
    if (row < 0 || row >= m_model.rows().size())
        return std::nullopt;
    return m_model.rows().at(row).playbook;
}

void PlaybookListView::setHoveredRow(int row)
{
    m_hovered = row;
    placeActions();
}

void PlaybookListView::placeActions()
{
    const QModelIndex index = m_model.index(m_hovered, 0);
    if (!index.isValid() || indexWidget(index)) {
        m_actions->hide();
        return;
    }
    QRect place = PlaybookRowDelegate::actionsRect(visualRect(index));
    place.moveTopLeft(viewport()->mapTo(m_actions->parentWidget(), place.topLeft()));
    m_actions->setGeometry(place);
    m_actions->show();
    m_actions->raise();
}

void PlaybookListView::showInPlace(const QString &playbookId, QWidget *widget)
{
    for (int i = 0; i < m_model.rows().size(); ++i)
        if (m_model.rows().at(i).playbook.id == playbookId) {
            setIndexWidget(m_model.index(i, 0), widget);
            return;
        }
}

bool PlaybookListView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const int row = indexAt(static_cast<QHoverEvent *>(event)->position().toPoint()).row();
        if (row != m_hovered)
            setHoveredRow(row);
        break;
    }
    case QEvent::Leave:
    case QEvent::HoverLeave:
        // Leaving for the row's own buttons keeps them.
        if (!m_actions->isVisible() || !m_actions->rect().contains(m_actions->mapFromGlobal(QCursor::pos())))
            setHoveredRow(-1);
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void PlaybookListView::resizeEvent(QResizeEvent *event)
{
    QListView::resizeEvent(event);
    placeActions();
}

void PlaybookListView::moveEvent(QMoveEvent *event)
{
    QListView::moveEvent(event);
    placeActions();
}

void PlaybookListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    // A list made under a pointer that does not move shows that row's buttons.
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(at))
        setHoveredRow(indexAt(at).row());
}

void PlaybookListView::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    m_actions->hide();
}

void PlaybookListView::contextMenuEvent(QContextMenuEvent *event)
{
    const std::optional<VantorixPlaybook> playbook = playbookAt(indexAt(event->pos()).row());
    if (!playbook)
        return;
    const VantorixPlaybook p = *playbook;
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Rename")), &QAction::triggered, this,
            [this, p] { Q_EMIT renameRequested(p); });
    connect(menu.addAction(QStringLiteral("Edit details")), &QAction::triggered, this,
            [this, p] { Q_EMIT editDetailsRequested(p); });
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Delete\u2026")), &QAction::triggered, this,
            [this, p] { Q_EMIT deleteRequested(p); });
    menu.exec(event->globalPos());
}

#include "moc_PlaybookListView.cpp"
