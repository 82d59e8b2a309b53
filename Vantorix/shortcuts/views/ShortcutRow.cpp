#include "shortcuts/views/ShortcutRow.h"

#include "foundation/OutsideText.h"

#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

QColor shortcutAmber()
{
    return QColor(0xFF, 0x9F, 0x0A);
}

} // namespace

ShortcutRow::ShortcutRow(Fields fields, QWidget *parent) : QWidget(parent), m_fields(std::move(fields))
{
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(44);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(14, 9, 14, 9);
    m_layout->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setTextFormat(Qt::PlainText);
    icon->setFixedWidth(20);
    icon->setPixmap(QPixmap::fromImage(desktopsymbol::image(
        drawnSymbol(m_fields.symbol), desktoppalette::secondary(palette()), 14, devicePixelRatioF())));
    m_layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::RichText);
    m_title->setAccessibleName(outsidetext::accessibleText(m_fields.title.plainText()));
    m_title->setText(richTitle(m_fields.title, palette()));
    texts->addWidget(m_title);
    if (m_fields.note) {
        auto *note = new QLabel((m_fields.noteIsWarning ? QStringLiteral("\u26A0 ") : QString()) + *m_fields.note,
                                this);
        note->setTextFormat(Qt::PlainText);
        QFont f = note->font();
        f.setPixelSize(12);
        note->setFont(f);
        QPalette pal = note->palette();
        pal.setColor(QPalette::WindowText, desktoppalette::secondary(pal));
        note->setPalette(pal);
        note->setAccessibleName(outsidetext::accessibleText(*m_fields.note));
        texts->addWidget(note);
    }
    m_layout->addLayout(texts, 1);
}

QString ShortcutRow::drawnSymbol(const QString &symbol)
{
    return desktopsymbol::iconName(symbol).isEmpty() ? QStringLiteral("bolt") : symbol;
}

QString ShortcutRow::richTitle(const ShortcutTitle &title, const QPalette &palette)
{
    QString html;
    for (const ShortcutTitle::Run &run : title.runs) {
        const QColor colour = run.secondary ? desktoppalette::secondary(palette) : palette.color(QPalette::WindowText);
        // rgba(): the secondary colour is the text colour at a lower opacity,
        // which a "#rrggbb" name would drop.
        html += QStringLiteral("<span style=\"font-size:%1pt; font-weight:%2; color:rgba(%3, %4, %5, %6)\">%7</span>")
                    .arg(run.pointSize)
                    .arg(run.medium ? 500 : 400)
                    .arg(colour.red())
                    .arg(colour.green())
                    .arg(colour.blue())
                    .arg(colour.alphaF())
                    .arg(run.text.toHtmlEscaped());
    }
    return html;
}

void ShortcutRow::setTitle(const ShortcutTitle &title)
{
    m_fields.title = title;
    m_title->setAccessibleName(outsidetext::accessibleText(title.plainText()));
    m_title->setText(richTitle(title, palette()));
}

void ShortcutRow::addHoverControl(QWidget *control)
{
    control->setParent(this);
    control->setVisible(m_hovered);
    m_hoverControls << control;
    m_layout->addWidget(control);
}

void ShortcutRow::addTrailing(QWidget *control)
{
    control->setParent(this);
    m_layout->addWidget(control);
}

void ShortcutRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hovered = true;
    for (QWidget *control : std::as_const(m_hoverControls))
        control->show();
    update();
}

void ShortcutRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovered = false;
    for (QWidget *control : std::as_const(m_hoverControls))
        control->hide();
    update();
}

void ShortcutRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_fields.isFlashed)
        p.fillRect(rect(), desktoppalette::withAlpha(shortcutAmber(), 0.16));
    else if (m_hovered)
        p.fillRect(rect(), desktoppalette::primary(palette(), 0.05));
}

void ShortcutRow::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_hoverControls.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Edit"), this, &ShortcutRow::editRequested);
    menu.addAction(QStringLiteral("Delete"), this, &ShortcutRow::deleteRequested);
    menu.exec(event->globalPos());
}

#include "moc_ShortcutRow.cpp"
