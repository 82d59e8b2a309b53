#include "Lectorine/interface/views/ArticleReadButtonPanel.h"

#include "Lectorine/interface/ArticleOffer.h"
#include "foundation/FileLog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

ArticleReadButtonPanel::ArticleReadButtonPanel(ArticleOffer &offer, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_offer(offer)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("ArticleReadButton"));
    setWindowTitle(QStringLiteral("Read article"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    m_read = new QPushButton(QStringLiteral("Read article"), this);
    m_dismiss = new QPushButton(QStringLiteral("×"), this);
    m_dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    m_dismiss->setToolTip(QStringLiteral("Don't offer this page again"));
    m_dismiss->setFixedWidth(28);
    for (QPushButton *b : {m_read, m_dismiss}) {
        b->setFocusPolicy(Qt::NoFocus);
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
    int y = int(near.top()) + kInset;
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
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
