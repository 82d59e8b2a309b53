#include "account/views/PermissionHelpBar.h"

#include "platform/desktop/AppIcons.h"

#include "account/views/GlassStyle.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

PermissionHelpBar::PermissionHelpBar(PermissionHelpController &controller, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_controller(controller)
{
    setWindowTitle(QStringLiteral("Vantorix Permission Help"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(PermissionHelpController::kPanelWidth, PermissionHelpController::kPanelHeight);
    // Its window keeps only what it draws (the card and the arrow, not the
    // shadow), as every window with a transparent background does
    // (DrawnOutlines): it repaints when its pane changes.
    connect(&m_controller, &PermissionHelpController::paneChanged, this, qOverload<>(&QWidget::update));
    // The panel never takes the keyboard; Esc in the window that opened it
    // (any of the program's windows) closes it while it shows.
    qApp->installEventFilter(this);
}

bool PermissionHelpBar::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && isVisible() && watched->isWidgetType()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !(key->modifiers() & ~Qt::KeypadModifier)) {
            if (type == QEvent::ShortcutOverride) {
                // The key comes to the focused control, not to a shortcut of its window.
                event->accept();
                return true;
            }
            m_controller.hide();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PermissionHelpBar::orderFront()
{
    if (!isVisible())
        show();
    raise();
    update();
}

QPainterPath PermissionHelpBar::arrowPath()
{
    QPainterPath path;
    path.moveTo(3, 36);
    path.cubicTo(65, 38, 87, 19, 69, 6);
    path.moveTo(70, 20);
    path.quadTo(71, 13, 69, 5);
    path.quadTo(79, 5, 86, 9);
    return path;
}

QRectF PermissionHelpBar::closeRect() const
{
    const QRectF card(8, 36, width() - 16, 64);
    return QRectF(card.right() - 16 - 28, card.center().y() - 14, 28, 28);
}

void PermissionHelpBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(8, 36, width() - 16, 64);
    // Soft shadow, then the card.
    p.fillPath(glass::rounded(card.translated(0, 2), 20), QColor(0, 0, 0, 40));
    p.fillPath(glass::rounded(card, 20), palette().color(QPalette::Window));
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.10f);
    p.setPen(QPen(outline, 1));
    p.drawPath(glass::rounded(card, 20));
    const QRectF icon(card.left() + 16, card.center().y() - 22, 44, 44);
    const QRect inner = icon.adjusted(2, 2, -2, -2).toRect();
    p.drawImage(inner, appicons::applicationImage(inner.width()));
    QFont f = font();
    f.setPixelSize(15);
    p.setFont(f);
    QColor label = palette().color(QPalette::WindowText);
    label.setAlphaF(0.78f);
    p.setPen(label);
    const double textX = icon.right() + 15;
    const QStringList text = lines();
    p.drawText(QRectF(textX, card.top() + 12, closeRect().left() - textX - 15, 20), Qt::AlignLeft | Qt::AlignVCenter,
               text.at(0));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(textX, card.top() + 33, closeRect().left() - textX - 15, 20), Qt::AlignLeft | Qt::AlignVCenter,
               text.at(1));
    glass::paintSymbol(p, closeRect().adjusted(8, 8, -8, -8), QStringLiteral("xmark"), label);
    if (!m_controller.settingsOpened())
        return;
    p.translate(62, 0);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arrowPath());
}

QStringList PermissionHelpBar::lines() const
{
    const PrivacyPane pane = m_controller.pane();
    if (!m_controller.settingsOpened())
        return {
            QStringLiteral("No settings program opened."),
            (pane == PrivacyPane::Accessibility ? QStringLiteral("Turn on Vantorix in") : privacypane::firstLine(pane))
                + QLatin1Char(' ') + privacypane::secondLine(pane)};
    return {privacypane::firstLine(pane), privacypane::secondLine(pane)};
}

void PermissionHelpBar::mousePressEvent(QMouseEvent *event)
{
    if (closeRect().contains(event->position()))
        m_controller.hide();
}

#include "moc_PermissionHelpBar.cpp"
