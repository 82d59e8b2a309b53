#include "playbooks/views/PlaybookIconButton.h"

#include "playbooks/views/PlaybookIconPicker.h"
#include "playbooks/views/PlaybookSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QPainter>
#include <QVBoxLayout>

PlaybookIconButton::PlaybookIconButton(const QString &symbol, int size, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_size(size)
{
    setToolTip(QStringLiteral("Choose an icon"));
    setAccessibleName(QStringLiteral("Choose an icon"));
    setFixedSize(size, size);
    // A click leaves the keyboard where it was (the name field).
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &PlaybookIconButton::openPicker);
}

void PlaybookIconButton::openPicker()
{
    if (m_popup)
        return;
    auto *popup = new QWidget(this, Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAccessibleName(QStringLiteral("Icon"));
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *picker = new PlaybookIconPicker(m_symbol, popup);
    layout->addWidget(picker);
    QPointer<PlaybookIconButton> self(this);
    connect(picker, &PlaybookIconPicker::picked, this, [self, popup](const QString &symbol) {
        // The caller hears the pick first, then the picker closes.
        if (self)
            Q_EMIT self->picked(symbol);
        popup->close();
    });
    m_popup = popup;
    connect(popup, &QObject::destroyed, this, [this] { update(); });
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height() + 4)));
    popup->show();
    update();
}

void PlaybookIconButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PlaybookIconButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PlaybookIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = 0.24 * m_size;
    p.setPen(Qt::NoPen);
    p.setBrush(desktoppalette::adaptiveAccentTint(pal));
    p.drawRoundedRect(tile, radius, radius);
    playbooksymbol::paint(p, QRectF(rect()), m_symbol, desktoppalette::adaptiveAccent(pal), 0.45 * m_size);
    if (m_hovered || m_popup) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(desktoppalette::withAlpha(desktoppalette::adaptiveAccent(pal), 0.55), 1));
        p.drawRoundedRect(tile, radius, radius);
    }
}

#include "moc_PlaybookIconButton.cpp"
