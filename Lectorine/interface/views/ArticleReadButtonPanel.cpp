#include "Lectorine/interface/views/ArticleReadButtonPanel.h"

#include "Lectorine/interface/ArticleOffer.h"
#include "Lectorine/interface/views/SpeakerSymbol.h"
#include "foundation/FileLog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

constexpr int kArticleSpeakerSize = 14;

} // namespace

ArticleReadButtonPanel::ArticleReadButtonPanel(ArticleOffer &offer, QColor accent, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_offer(offer), m_accent(accent)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Only the pill shows: the window's corners are clear, and its outline
    // is what it paints.
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("ArticleReadButton"));
    setWindowTitle(QStringLiteral("Read article"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    m_read = new QPushButton(QStringLiteral("Read article"), this);
    m_dismiss = new QPushButton(QStringLiteral("×"), this);
    m_read->setToolTip(QStringLiteral("Read this page's article aloud"));
    m_read->setIcon(speakersymbol::icon(kArticleSpeakerSize, Qt::white, devicePixelRatioF()));
    m_read->setIconSize(QSize(kArticleSpeakerSize, kArticleSpeakerSize));
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    m_dismiss->setToolTip(QStringLiteral("Not on this page"));
    m_dismiss->setFixedSize(27, 29);
    // White labels on the accent's pill, whatever the desktop's style.
    const QString look = QStringLiteral("QPushButton { color: white; background: transparent; border: none; "
                                        "font-weight: 600; padding: 4px 6px; }"
                                        "QPushButton:hover { background: rgba(255, 255, 255, 36); }");
    for (QPushButton *b : {m_read, m_dismiss}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(look);
        row->addWidget(b);
    }
    connect(m_read, &QPushButton::clicked, &m_offer, &ArticleOffer::readArticle);
    connect(m_dismiss, &QPushButton::clicked, &m_offer, &ArticleOffer::decline);
    connect(&m_offer, &ArticleOffer::offerChanged, this, &ArticleReadButtonPanel::refresh);
    adjustSize();
    refresh();
}

QPoint ArticleReadButtonPanel::placeFor(const QRectF &near, const QSize &size, const QRect &screen)
{
    int x = int(near.right()) - size.width() - kInset;
    int y = int(near.bottom()) - size.height() - kInset;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

void ArticleReadButtonPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_accent);
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    // The line between reading and dismissing.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    const qreal x = m_dismiss->geometry().left() - 0.5;
    p.drawLine(QPointF(x, height() * 0.25), QPointF(x, height() * 0.75));
}

void ArticleReadButtonPanel::refresh()
{
    if (!m_offer.shown()) {
        if (isVisible()) {
            hide();
            verboseLog(QStringLiteral("[ArticleReadButtonPanel] offer hidden"));
        }
        return;
    }
    const QRectF near = m_offer.near();
    QScreen *screen = QGuiApplication::screenAt(near.center().toPoint());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    move(placeFor(near, size(), area));
    if (!isVisible()) {
        show();
        verboseLog(QStringLiteral("[ArticleReadButtonPanel] offer shown"));
    }
}

#include "moc_ArticleReadButtonPanel.cpp"
