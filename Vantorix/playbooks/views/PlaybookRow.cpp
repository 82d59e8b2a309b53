#include "playbooks/views/PlaybookRow.h"

#include "playbooks/PlaybookCaptions.h"
#include "playbooks/PlaybookIconStore.h"
#include "playbooks/views/PlaybookSymbol.h"
#include "settings/components/views/RowIconButton.h"
#include "settings/views/DesktopPalette.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A fixed box that paints one symbol.
class RowSymbol : public QWidget {
public:
    RowSymbol(QString symbol, double size, QColor colour, int width, QWidget *parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_size(size), m_colour(std::move(colour))
    {
        setFixedSize(width, int(size) + 4);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        playbooksymbol::paint(p, QRectF(rect()), m_symbol, m_colour, m_size);
    }

private:
    QString m_symbol;
    double m_size;
    QColor m_colour;
};

QLabel *rowLabel(const QString &text, int pixelSize, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    if (!secondary)
        f.setWeight(QFont::Medium);
    label->setFont(f);
    if (secondary) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, desktoppalette::secondary(pal));
        label->setPalette(pal);
    }
    label->setText(text);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

PlaybookRow::PlaybookRow(const VantorixPlaybook &playbook, const QString &symbol, const QString &countText,
                         const std::optional<QString> &caption, QWidget *parent)
    : QWidget(parent), m_playbook(playbook), m_symbol(symbol)
{
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(playbook.name);
    setToolTip(playbookcaptions::triggerTooltip(playbook));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 9, 14, 9);
    layout->setSpacing(12);
    auto *icon = new RowSymbol(symbol, 15, desktoppalette::secondary(palette()), 20, this);
    // Named for screen readers after the icon's choice ("Envelope").
    for (const auto &row : PlaybookIconStore::choiceRows())
        for (const auto &choice : row)
            if (choice.symbol == symbol)
                icon->setAccessibleName(choice.name);
    layout->addWidget(icon);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = rowLabel(playbook.name, 13, false, this);
    name->setObjectName(QStringLiteral("playbookName"));
    texts->addWidget(name);
    if (const std::optional<QString> line = playbookcaptions::descriptionLine(playbook)) {
        QLabel *description = rowLabel(*line, 12, true, this);
        description->setObjectName(QStringLiteral("playbookDescription"));
        texts->addWidget(description);
    }
    layout->addLayout(texts, 1);

    m_actions = new QWidget(this);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(2);
    m_rename = new RowIconButton(QStringLiteral("pencil"), QStringLiteral("Rename"), false, m_actions);
    m_delete = new RowIconButton(QStringLiteral("trash"), QStringLiteral("Delete"), true, m_actions);
    actions->addWidget(m_rename);
    actions->addWidget(m_delete);
    connect(m_rename, &QAbstractButton::clicked, this, &PlaybookRow::renameRequested);
    connect(m_delete, &QAbstractButton::clicked, this, &PlaybookRow::deleteRequested);
    // Hidden by opacity, so the columns after it keep their places.
    auto *fade = new QGraphicsOpacityEffect(m_actions);
    fade->setOpacity(0);
    m_actions->setGraphicsEffect(fade);
    layout->addWidget(m_actions);

    m_count = rowLabel(countText, 12, true, this);
    m_count->setFixedWidth(110);
    m_count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(m_count);
    m_caption = rowLabel(caption.value_or(QString()), 12, true, this);
    m_caption->setFixedWidth(130);
    m_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_caption);
    layout->addWidget(
        new RowSymbol(QStringLiteral("chevron.right"), 11, desktoppalette::primary(palette(), 0.3), 12, this));
}

void PlaybookRow::setHovered(bool hovered)
{
    m_hovered = hovered;
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_actions->graphicsEffect()))
        fade->setOpacity(hovered ? 1 : 0);
    update();
}

void PlaybookRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void PlaybookRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PlaybookRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT openRequested();
}

void PlaybookRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Rename")), &QAction::triggered, this, &PlaybookRow::renameRequested);
    connect(menu.addAction(QStringLiteral("Edit details")), &QAction::triggered, this,
            &PlaybookRow::editDetailsRequested);
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Delete\u2026")), &QAction::triggered, this, &PlaybookRow::deleteRequested);
    menu.exec(event->globalPos());
}

void PlaybookRow::paintEvent(QPaintEvent *)
{
    if (!m_hovered)
        return;
    QPainter p(this);
    p.fillRect(rect(), desktoppalette::primary(palette(), 0.05));
}

#include "moc_PlaybookRow.cpp"
