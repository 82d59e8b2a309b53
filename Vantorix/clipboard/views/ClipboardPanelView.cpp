#include "clipboard/views/ClipboardPanelView.h"

#include "foundation/OutsideText.h"

#include "Holdwell/store/ClipboardManager.h"

#include "clipboard/ClipboardPanelModel.h"
#include "clipboard/PanelPlacement.h"
#include "clipboard/RowHover.h"
#include "clipboard/views/BouncingGlyph.h"
#include "clipboard/views/ClipboardRowDelegate.h"
#include "clipboard/views/GlyphButton.h"
#include "clipboard/views/KeyHintsView.h"
#include "clipboard/views/SearchFieldView.h"

#include "platform/KeyNames.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QCursor>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const QColor kSparkleBlue(0, 122, 255);
const QColor kSparkleCyan(50, 200, 230);
constexpr int kEmptySymbolSide = 44;
constexpr int kScrollMs = 150;

QLabel *smallLabel(const QString &text, int pixels, QWidget *parent, double alpha = 0.8)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixels);
    label->setFont(f);
    QPalette pal = label->palette();
    QColor c = pal.color(QPalette::PlaceholderText);
    c.setAlphaF(alpha);
    pal.setColor(QPalette::WindowText, c);
    label->setPalette(pal);
    return label;
}
} // namespace

ClipboardPanelView::ClipboardPanelView(ClipboardPanelModel &model, Clock &clock, const QString &shortVersion,
                                       QWidget *parent)
    : QWidget(parent), m_model(model)
{
    setFixedSize(panelplacement::kHistoryPanelSize.toSize());
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: the search box and the switch to Ask AI.
    auto *header = new QWidget(this);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 12);
    headerRow->setSpacing(10);
    m_search = new SearchFieldView(ClipboardPanelModel::kSearchPlaceholder, header);
    headerRow->addWidget(m_search, 1);
    m_askAI = new GlyphButton(panelglyph::Glyph::Sparkle, kSparkleBlue, 28, header);
    m_askAI->setGradientEnd(kSparkleCyan);
    m_askAI->setAccessibleName(QStringLiteral("Switch to AI"));
    m_askAI->setToolTip(
        outsidetext::toolTip(QStringLiteral("Switch to AI (%1)")
                                 .arg(keynames::chord({keynames::super(), keynames::shift(), QStringLiteral("C")}))));
    headerRow->addWidget(m_askAI);
    column->addWidget(header);

    // A problem of the history's storage (a damaged file set aside …).
    m_storageNotice = smallLabel(QString(), 12, this);
    m_storageNotice->setWordWrap(true);
    m_storageNotice->setContentsMargins(14, 0, 14, 4);
    m_storageNotice->setTextFormat(Qt::PlainText);
    column->addWidget(m_storageNotice);

    // Body: the rows or the empty state.
    m_body = new QStackedWidget(this);
    auto *listBox = new QWidget(m_body);
    auto *listMargins = new QVBoxLayout(listBox);
    listMargins->setContentsMargins(12, 8, 12, 8);
    m_list = new QListView(listBox);
    listMargins->addWidget(m_list);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setModel(&m_model);
    m_delegate = new ClipboardRowDelegate(m_model, clock, m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    m_body->addWidget(listBox);

    auto *empty = new QWidget(m_body);
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setSpacing(12);
    emptyColumn->addStretch(1);
    QColor symbolColor = kSparkleBlue;
    symbolColor.setAlphaF(0.6);
    m_emptySymbol = new BouncingGlyph(kEmptySymbolSide, symbolColor, empty);
    m_emptyTitle = smallLabel(QString(), 15, empty, 1.0);
    QFont titleFont = m_emptyTitle->font();
    titleFont.setWeight(QFont::DemiBold);
    m_emptyTitle->setFont(titleFont);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyHint = smallLabel(QString(), 13, empty);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptySymbol, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(m_emptyTitle);
    emptyColumn->addWidget(m_emptyHint);
    emptyColumn->addStretch(1);
    m_body->addWidget(empty);
    column->addWidget(m_body, 1);

    // Footer: the key hints, the version, Clear and Settings.
    auto *footer = new QWidget(this);
    auto *footerRow = new QHBoxLayout(footer);
    // Tight enough that the hints, "v0.1.0", Clear and the gear fit the
    // panel's 420 pixels whole.
    footerRow->setContentsMargins(12, 10, 12, 10);
    footerRow->setSpacing(4);
    m_hints = new KeyHintsView(
        {{{QStringLiteral("↑↓")}, QStringLiteral("Navigate")},
         {{keynames::enter()}, QStringLiteral("Paste")},
         {{keynames::chord({keynames::control(), QStringLiteral("1-0")})}, QStringLiteral("Quick paste")}},
        footer);
    footerRow->addWidget(m_hints);
    footerRow->addStretch(1);
    m_version = smallLabel(ClipboardPanelModel::versionText(shortVersion), 11, footer, 0.6);
    footerRow->addWidget(m_version);
    m_clear = new QPushButton(QStringLiteral("Clear"), footer);
    m_clear->setFocusPolicy(Qt::NoFocus);
    m_clear->setFlat(true);
    QFont clearFont = m_clear->font();
    clearFont.setPixelSize(11);
    m_clear->setFont(clearFont);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 6px; }"));
    footerRow->addWidget(m_clear);
    m_settings = new GlyphButton(panelglyph::Glyph::Gear, palette().color(QPalette::PlaceholderText), 22, footer);
    m_settings->setToolTip(QStringLiteral("Settings"));
    footerRow->addWidget(m_settings);
    column->addWidget(footer);

    // The list glides to the chosen row along an ease-in-out curve.
    m_scroll = new QPropertyAnimation(m_list->verticalScrollBar(), "value", this);
    m_scroll->setDuration(kScrollMs);
    QEasingCurve easeInOut(QEasingCurve::BezierSpline);
    easeInOut.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_scroll->setEasingCurve(easeInOut);

    m_search->setText(m_model.searchText());
    m_search->field()->installEventFilter(this);
    connect(m_search, &SearchFieldView::textEdited, &m_model, &ClipboardPanelModel::setSearchText);
    connect(m_search, &SearchFieldView::submitted, &m_model, &ClipboardPanelModel::pasteSelection);
    connect(m_askAI, &QAbstractButton::clicked, &m_model, &ClipboardPanelModel::switchToAI);
    connect(m_clear, &QAbstractButton::clicked, &m_model, &ClipboardPanelModel::clearHistory);
    connect(m_settings, &QAbstractButton::clicked, &m_model, &ClipboardPanelModel::openSettings);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &ClipboardPanelView::refresh);
    connect(&m_model.manager(), &ClipboardManager::storageErrorChanged, this, &ClipboardPanelView::refresh);
    connect(&m_model, &ClipboardPanelModel::selectedIndexChanged, this, &ClipboardPanelView::followSelection);
    connect(&m_model.hover(), &RowHover::changed, m_list->viewport(), qOverload<>(&QWidget::update));
    // Scrolled under a resting pointer: another row is there now, and its own half second starts.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_model.hover().leave();
        const QPoint at = m_list->viewport()->mapFromGlobal(QCursor::pos());
        const QModelIndex index = m_list->indexAt(at);
        if (index.isValid() && m_list->viewport()->rect().contains(at))
            m_model.hover().enter(index.row());
    });
    refresh();
}

bool ClipboardPanelView::showsEmptyState() const
{
    return m_body->currentIndex() == 1;
}

QString ClipboardPanelView::emptyTitle() const
{
    return m_emptyTitle->text();
}

QString ClipboardPanelView::emptyHint() const
{
    return m_emptyHint->text();
}

QString ClipboardPanelView::storageNotice() const
{
    return m_storageNotice->isHidden() ? QString() : m_storageNotice->text();
}

QString ClipboardPanelView::footerText() const
{
    return m_hints->text() + QLatin1Char(' ') + m_version->text();
}

void ClipboardPanelView::refresh()
{
    const bool empty = m_model.rowCount() == 0;
    m_body->setCurrentIndex(empty ? 1 : 0);
    if (empty) {
        const ClipboardPanelModel::EmptyState state = m_model.emptyState();
        m_emptySymbol->setGlyph(state.symbol == QLatin1String("search") ? panelglyph::Glyph::Search
                                                                        : panelglyph::Glyph::Clipboard);
        m_emptyTitle->setText(state.title);
        m_emptyHint->setText(state.hint);
    }
    m_search->setText(m_model.searchText());
    const QString notice = m_model.manager().storageError();
    m_storageNotice->setText(notice);
    m_storageNotice->setHidden(notice.isEmpty());
}

void ClipboardPanelView::followSelection()
{
    const QModelIndex index = m_model.index(m_model.selectedIndex());
    if (index.isValid()) {
        QScrollBar *bar = m_list->verticalScrollBar();
        const int from = bar->value();
        const QRect row = m_list->visualRect(index);
        const int to = std::clamp(from + row.center().y() - m_list->viewport()->height() / 2, bar->minimum(),
                                  bar->maximum());
        m_scroll->stop();
        if (to != from) {
            m_scroll->setStartValue(from);
            m_scroll->setEndValue(to);
            m_scroll->start();
        }
    }
    m_list->viewport()->update();
}

bool ClipboardPanelView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search->field() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        return m_model.handleKey(key->key(), key->modifiers());
    }
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::MouseMove: {
            const QModelIndex index = m_list->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
            if (index.isValid())
                m_model.hover().enter(index.row());
            else
                m_model.hover().leave();
            break;
        }
        case QEvent::Leave:
            m_model.hover().leave();
            break;
        case QEvent::MouseButtonRelease: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
            if (mouse->button() != Qt::LeftButton || !index.isValid() || index.row() >= m_model.items().size())
                break;
            const ClipboardItem item = m_model.items().at(index.row());
            if (ClipboardRowDelegate::deleteButtonRect(m_list->visualRect(index)).contains(mouse->position().toPoint()))
                m_model.deleteItem(item);
            else
                m_model.pasteItem(item);
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClipboardPanelView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.92);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.1);
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    outline.setAlphaF(0.08);
    p.setPen(QPen(outline, 1));
    const int headerBottom = m_search->parentWidget()->geometry().bottom();
    const int footerTop = m_clear->parentWidget()->geometry().top();
    p.drawLine(QPointF(0, headerBottom + 0.5), QPointF(width(), headerBottom + 0.5));
    p.drawLine(QPointF(0, footerTop + 0.5), QPointF(width(), footerTop + 0.5));
}

#include "moc_ClipboardPanelView.cpp"
