#include "chatviews/views/MarkdownContentView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

// The width a bubble asks for before its column gives it one.
constexpr int kPreferredMessageWidth = 480;
// How far down a message's paragraphs are laid out before it is first
// drawn (a window's height); further down their heights are estimated until
// they are drawn or the event loop is idle.
constexpr qreal kLaidOutAhead = 1000;
// The longest the idle layout runs at a time.
constexpr qint64 kIdleSliceNs = 4'000'000;

} // namespace

MarkdownContentView::MarkdownContentView(const QString &content, bool isUserMessage, QWidget *parent)
    : QWidget(parent), m_user(isUserMessage), m_content(content), m_blocks(chatblocks::parseBlocks(content))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    m_idleLayout.setSingleShot(true);
    m_idleLayout.setInterval(0);
    connect(&m_idleLayout, &QTimer::timeout, this, [this] {
        const int before = layout().heightForWidth(width(), 0, 0);
        const bool done = layout().layOutMore(width(), kIdleSliceNs);
        if (layout().heightForWidth(width(), 0, 0) != before)
            updateGeometry();
        if (!done)
            m_idleLayout.start();
    });
}

MarkdownContentView::~MarkdownContentView() = default;

void MarkdownContentView::setContent(const QString &content)
{
    if (content == m_content)
        return;
    m_content = content;
    QList<ChatMessageBlock> blocks = chatblocks::parseBlocks(content);
    qsizetype same = 0;
    while (same < blocks.size() && same < m_blocks.size() && blocks[same] == m_blocks[same])
        ++same;
    if (m_layout) {
        // The blocks before `same` keep their pieces and layout.
        const int firstChanged = m_layout->replaceBlocksFrom(int(same), blocks.mid(same));
        if (m_selection.piece >= firstChanged) {
            m_selection = {};
            m_anchor = -1;
        }
    } else {
        m_selection = {};
        m_anchor = -1;
    }
    m_blocks = std::move(blocks);
    m_pressedLink.clear();
    updateGeometry();
    update();
}

MarkdownMessageLayout &MarkdownContentView::layout() const
{
    if (!m_layout) {
        MarkdownMessageScheme scheme;
        scheme.user = m_user;
        scheme.ink = m_user ? QColor(Qt::white) : palette().color(QPalette::WindowText);
        // On the user's coloured bubble a link is white like the text around it.
        scheme.link = m_user ? QColor(Qt::white) : palette().color(QPalette::Link);
        scheme.highlight = palette().color(QPalette::Highlight);
        scheme.highlightedText = palette().color(QPalette::HighlightedText);
        scheme.font = font();
        m_layout = std::make_unique<MarkdownMessageLayout>(m_blocks, scheme);
    }
    return *m_layout;
}

QList<QRectF> MarkdownContentView::blockRects() const
{
    return layout().blockRects(width());
}

QStringList MarkdownContentView::drawnTexts() const
{
    QStringList texts;
    for (int i = 0; i < layout().pieceCount(); ++i)
        texts.append(layout().pieceText(i));
    return texts;
}

QString MarkdownContentView::linkAt(const QPoint &point) const
{
    layout().heightForWidth(width());
    return layout().hitTest(point).link;
}

QString MarkdownContentView::selectedText() const
{
    if (m_selection.piece < 0 || m_selection.to <= m_selection.from)
        return {};
    return layout().pieceText(m_selection.piece).mid(m_selection.from, m_selection.to - m_selection.from);
}

int MarkdownContentView::heightForWidth(int width) const
{
    const int height = layout().heightForWidth(width, 0, kLaidOutAhead);
    if (!m_idleLayout.isActive() && !layout().isExact())
        m_idleLayout.start();
    return height;
}

QSize MarkdownContentView::sizeHint() const
{
    return QSize(kPreferredMessageWidth, heightForWidth(kPreferredMessageWidth));
}

void MarkdownContentView::layOutBand(qreal from, qreal to)
{
    const int before = layout().heightForWidth(width(), 0, 0);
    if (layout().heightForWidth(width(), from, to) != before)
        updateGeometry();
}

QSize MarkdownContentView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void MarkdownContentView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRectF exposed(event->rect());
    layOutBand(exposed.top(), exposed.bottom());
    layout().paint(painter, event->rect(), m_selection);
}

void MarkdownContentView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    layOutBand(event->position().y(), event->position().y() + 1);
    const MarkdownMessageLayout::Hit hit = layout().hitTest(event->position());
    m_pressedLink = hit.link;
    m_dragged = false;
    m_anchor = layout().pieceSelectable(hit.piece) ? hit.cursor : -1;
    m_selection = MarkdownMessageLayout::Selection{m_anchor >= 0 ? hit.piece : -1, hit.cursor, hit.cursor};
    update();
}

void MarkdownContentView::mouseMoveEvent(QMouseEvent *event)
{
    layOutBand(event->position().y(), event->position().y() + 1);
    if (!(event->buttons() & Qt::LeftButton)) {
        const MarkdownMessageLayout::Hit hit = layout().hitTest(event->position());
        setCursor(!hit.link.isEmpty()                       ? Qt::PointingHandCursor
                      : layout().pieceSelectable(hit.piece) ? Qt::IBeamCursor
                                                            : Qt::ArrowCursor);
        return;
    }
    if (m_anchor < 0 || m_selection.piece < 0)
        return;
    // A selection stays within the piece where it began.
    const int cursor = layout().cursorAt(m_selection.piece, event->position());
    m_selection.from = std::min(m_anchor, cursor);
    m_selection.to = std::max(m_anchor, cursor);
    m_dragged = m_dragged || m_selection.to > m_selection.from;
    update();
}

void MarkdownContentView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QString link = m_pressedLink;
    m_pressedLink.clear();
    if (!m_dragged && !link.isEmpty() && layout().hitTest(event->position()).link == link)
        Q_EMIT linkActivated(link);
    else if (m_dragged && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
}

void MarkdownContentView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click selects the whole piece under it.
    layOutBand(event->position().y(), event->position().y() + 1);
    const MarkdownMessageLayout::Hit hit = layout().hitTest(event->position());
    if (!layout().pieceSelectable(hit.piece))
        return;
    m_selection = MarkdownMessageLayout::Selection{hit.piece, 0, int(layout().pieceText(hit.piece).size())};
    m_anchor = -1;
    update();
}

void MarkdownContentView::wheelEvent(QWheelEvent *event)
{
    layOutBand(event->position().y(), event->position().y() + 1);
    const int block = layout().blockAt(event->position());
    const QPoint delta = event->angleDelta();
    // A sideways wheel, or Shift with the wheel, scrolls a table or code block.
    const int sideways = delta.x() != 0 ? delta.x() : (event->modifiers() & Qt::ShiftModifier ? delta.y() : 0);
    if (block >= 0 && sideways != 0 && layout().scrollBy(block, -sideways / 4.0)) {
        update();
        event->accept();
        return;
    }
    event->ignore();
}

void MarkdownContentView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll) && m_selection.piece >= 0) {
        m_selection = MarkdownMessageLayout::Selection{m_selection.piece, 0,
                                                       int(layout().pieceText(m_selection.piece).size())};
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MarkdownContentView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        m_layout.reset();
        m_selection = {};
        updateGeometry();
        update();
    }
    QWidget::changeEvent(event);
}

void MarkdownContentView::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

#include "moc_MarkdownContentView.cpp"
