#include "Holdwell/recentmedia/views/RecentMediaPreviewPanel.h"

#include "foundation/OutsideText.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

RecentMediaPreviewPanel::RecentMediaPreviewPanel(const RecentMediaPreviewContent &content, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_content(content)
{
    setWindowTitle(outsidetext::windowTitle(content.title));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 8);
    header->setSpacing(8);
    auto *title = new QLabel(content.title);
    QFont titleFont = title->font();
    titleFont.setPixelSize(13);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color: white;"));
    header->addWidget(title, 1);
    auto *close = new QPushButton(QStringLiteral("\u2715"));
    close->setObjectName(QStringLiteral("previewClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setFixedSize(20, 20);
    close->setFlat(true);
    close->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,160); background: rgba(255,255,255,20); "
                                        "border-radius: 10px; font-size: 10px; font-weight: bold; }"));
    connect(close, &QPushButton::clicked, this, &RecentMediaPreviewPanel::closeClicked);
    header->addWidget(close);
    column->addLayout(header);
    auto *divider = new QWidget;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(255,255,255,64);"));
    column->addWidget(divider);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    if (content.text) {
        auto *text = new QPlainTextEdit;
        text->setObjectName(QStringLiteral("previewText"));
        text->setReadOnly(true);
        text->setPlainText(*content.text);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPixelSize(11);
        text->setFont(mono);
        text->setFrameShape(QFrame::NoFrame);
        text->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: transparent; color: rgba(255,255,255,235); }"));
        body->addWidget(text);
    } else if (!content.picture.isNull()) {
        auto *picture = new QLabel;
        picture->setTextFormat(Qt::PlainText);
        picture->setObjectName(QStringLiteral("previewPicture"));
        const int max = RecentMediaPreviewContent::kImageMaxSize;
        const QImage fitted = content.picture.width() > max || content.picture.height() > max
            ? content.picture.scaled(max, max, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : content.picture;
        picture->setPixmap(QPixmap::fromImage(fitted));
        picture->setAlignment(Qt::AlignCenter);
        body->addWidget(picture, 1);
    } else {
        auto *line = new QLabel(content.path.isEmpty() ? content.message : content.path);
        line->setObjectName(QStringLiteral("previewMessage"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->setAlignment(content.path.isEmpty() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        line->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150);"));
        body->addWidget(line, 1);
    }
    column->addLayout(body, 1);
}

void RecentMediaPreviewPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(shape, QColor(30, 30, 32, 245));
    p.setPen(QPen(QColor(255, 255, 255, 36), 1));
    p.drawPath(shape);
}

#include "moc_RecentMediaPreviewPanel.cpp"
