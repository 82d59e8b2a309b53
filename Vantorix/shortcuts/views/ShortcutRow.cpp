#include "shortcuts/views/ShortcutRow.h"

#include "foundation/OutsideText.h"

#include "settings/components/views/DesktopSymbol.h"
#include "settings/views/DesktopPalette.h"
#include "settings/views/ElidedLabel.h"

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
    // One line in the room the row has, cut with "…": a long phrase never
    // widens the row past the page.
    m_title->setWordWrap(false);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_title->installEventFilter(this);
    m_title->setText(richTitle(m_fields.title, palette()));
    texts->addWidget(m_title);
    if (m_fields.note) {
        auto *note = new ElidedLabel((m_fields.noteIsWarning ? QStringLiteral("\u26A0 ") : QString()) + *m_fields.note,
                                     this);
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

ShortcutTitle ShortcutRow::elidedTitle(const ShortcutTitle &title, const QFont &font, int width)
{
    const auto metricsOf = [&font](const ShortcutTitle::Run &run) {
        QFont f = font;
        f.setPointSizeF(run.pointSize);
        f.setWeight(run.medium ? QFont::Medium : QFont::Normal);
        return QFontMetricsF(f);
    };
    double total = 0;
    for (const ShortcutTitle::Run &run : title.runs)
        total += metricsOf(run).horizontalAdvance(run.text);
    if (total <= width)
        return title;
    // Something is cut: whole runs while they leave room for the ellipsis,
    // then the first that does not fit, cut with it.
    const QString ellipsis = QStringLiteral("…");
    ShortcutTitle shown;
    double used = 0;
    for (const ShortcutTitle::Run &run : title.runs) {
        const QFontMetricsF metrics = metricsOf(run);
        const double advance = metrics.horizontalAdvance(run.text);
        if (used + advance + metrics.horizontalAdvance(ellipsis) <= width) {
            shown.runs.append(run);
            used += advance;
            continue;
        }
        ShortcutTitle::Run cut = run;
        QString kept = metrics.elidedText(run.text, Qt::ElideRight, width - used);
        if (kept.endsWith(ellipsis))
            kept.chop(1);
        while (!kept.isEmpty() && metrics.horizontalAdvance(kept + ellipsis) > width - used)
            kept.chop(1);
        cut.text = kept.trimmed().isEmpty() ? ellipsis : kept + ellipsis;
        shown.runs.append(cut);
        break;
    }
    return shown;
}

void ShortcutRow::setTitle(const ShortcutTitle &title)
{
    m_fields.title = title;
    m_title->setAccessibleName(outsidetext::accessibleText(title.plainText()));
    fitTitle();
}

void ShortcutRow::fitTitle()
{
    const int width = m_title->contentsRect().width();
    const ShortcutTitle shown = m_title->width() > 1 ? elidedTitle(m_fields.title, m_title->font(), width)
                                                     : m_fields.title;
    m_title->setText(richTitle(shown, palette()));
    // The whole title in the tooltip while it is cut (none otherwise).
    m_title->setToolTip(
        outsidetext::toolTip(shown.runs == m_fields.title.runs ? QString() : m_fields.title.plainText()));
}

bool ShortcutRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_title && event->type() == QEvent::Resize)
        fitTitle();
    return QWidget::eventFilter(watched, event);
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
