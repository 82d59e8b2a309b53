#include "clipboard/views/PreviewWindow.h"

#include "clipboard/PreviewGeometry.h"
#include "clipboard/views/PanelGlyph.h"

#include "platform/ScreenProvider.h"
#include "platform/desktop/WindowSurfaces.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The card: a rounded, nearly opaque surface with a faint outline.
class PreviewCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.95);
        QColor outline = palette().color(QPalette::WindowText);
        outline.setAlphaF(0.08);
        p.setPen(QPen(outline, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

// The file card's symbol: the filled document, in orange, 20 points.
class PreviewFileSymbol : public QWidget {
public:
    explicit PreviewFileSymbol(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("previewFileSymbol"));
        setFixedSize(20, 20);
    }
    static QColor colour() { return QColor(255, 149, 0); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        panelglyph::paint(p, QRectF(rect()), panelglyph::Glyph::Document, colour());
    }
};

QLabel *secondaryLabel(const QString &text, int pixels, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(pixels);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::PlaceholderText));
    label->setPalette(pal);
    return label;
}

} // namespace

PreviewWindow::PreviewWindow(ScreenProvider &screens, WindowSurfaces *surfaces)
    : m_screens(screens), m_surfaces(surfaces)
{}

PreviewWindow::~PreviewWindow()
{
    hide();
}

QWidget *PreviewWindow::makeCard(const ClipboardItem &item, QWidget *parent)
{
    auto *card = new PreviewCard(parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    switch (item.contentType) {
    case ClipboardContentType::Text:
    case ClipboardContentType::RichText: {
        auto *scroll = new QScrollArea(card);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        auto *text = new QLabel(item.textContent.value_or(QString()));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont f = text->font();
        f.setPixelSize(12);
        text->setFont(f);
        scroll->setWidget(text);
        column->addWidget(scroll);
        card->resize(int(previewgeometry::idealWidth(item)), int(previewgeometry::idealHeight(item)));
        break;
    }
    case ClipboardContentType::Image: {
        QImage image;
        if (const std::optional<QByteArray> bytes = item.imageBytes())
            image.loadFromData(*bytes);
        if (image.isNull()) {
            column->addWidget(secondaryLabel(QStringLiteral("Image not available"), 13, card), 1, Qt::AlignCenter);
            break;
        }
        auto *picture = new QLabel(card);
        picture->setTextFormat(Qt::PlainText);
        picture->setAlignment(Qt::AlignCenter);
        picture->setPixmap(QPixmap::fromImage(image));
        picture->setScaledContents(false);
        picture->setMinimumSize(1, 1);
        column->addWidget(picture, 1);
        column->addWidget(secondaryLabel(QStringLiteral("%1 × %2 px").arg(image.width()).arg(image.height()), 11, card),
                          0, Qt::AlignCenter);
        break;
    }
    case ClipboardContentType::FileURL: {
        const std::optional<QUrl> url = item.fileURL();
        if (!url) {
            column->addWidget(secondaryLabel(QStringLiteral("File not available"), 13, card), 1, Qt::AlignCenter);
        } else {
            auto *name = new QLabel(QFileInfo(url->path()).fileName(), card);
            name->setTextFormat(Qt::PlainText);
            QFont f = name->font();
            f.setPixelSize(13);
            f.setWeight(QFont::Medium);
            name->setFont(f);
            auto *title = new QHBoxLayout;
            title->setSpacing(8);
            title->addWidget(new PreviewFileSymbol(card), 0, Qt::AlignVCenter);
            title->addWidget(name, 1, Qt::AlignVCenter);
            column->addLayout(title);
            auto *path = secondaryLabel(url->isLocalFile() ? url->toLocalFile() : url->path(), 11, card);
            path->setWordWrap(true);
            path->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(path);
            column->addStretch(1);
        }
        card->resize(int(previewgeometry::idealWidth(item)), int(previewgeometry::idealHeight(item)));
        break;
    }
    }
    return card;
}

void PreviewWindow::show(const ClipboardItem &item, const QRectF &panel)
{
    if (!previewgeometry::wantsPreview(item))
        return;
    hide();
    std::optional<ScreenInfo> screen = m_screens.screenUnderPointer();
    if (!screen)
        screen = m_screens.mainScreen();
    if (!screen)
        return;
    const QRectF area = screen->visibleFrame;

    std::optional<QSizeF> imageSize;
    if (item.contentType == ClipboardContentType::Image) {
        QImage image;
        if (const std::optional<QByteArray> bytes = item.imageBytes())
            image.loadFromData(*bytes);
        if (!image.isNull())
            imageSize = QSizeF(image.size());
    }
    QWidget *card = makeCard(item);
    const QSizeF fitting = item.contentType == ClipboardContentType::Image ? QSizeF(card->sizeHint())
                                                                           : QSizeF(card->size());
    const QSizeF size = previewgeometry::windowSize(item, imageSize, fitting, area);
    const QPointF origin = previewgeometry::origin(size, panel, m_screens.pointer(), area);
    const QRectF frame = m_screens.space().toWindowSystem(QRectF(origin, size));

    auto *window = new QWidget(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setWindowTitle(QStringLiteral("Clipboard Preview"));
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(card);
    window->setGeometry(frame.toRect());
    window->show();
    if (m_surfaces && window->winId())
        m_surfaces->setOnAllDesktops(window->winId());
    m_window = window;
}

void PreviewWindow::hide()
{
    if (m_window) {
        m_window->hide();
        m_window->deleteLater();
    }
    m_window.clear();
}
