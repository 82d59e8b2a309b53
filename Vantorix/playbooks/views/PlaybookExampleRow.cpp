#include "playbooks/views/PlaybookExampleRow.h"

#include "foundation/OutsideText.h"

#include "settings/components/views/DesktopListCard.h"
#include "settings/components/views/RowIconButton.h"
#include "settings/views/DesktopPalette.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

QLabel *exampleText(const QString &text, int pixelSize, bool secondary, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    label->setFont(f);
    if (secondary) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, desktoppalette::secondary(pal));
        label->setPalette(pal);
    }
    return label;
}

} // namespace

PlaybookExampleRow::PlaybookExampleRow(const VantorixPlaybookExample &example, QWidget *parent)
    : QWidget(parent), m_example(example),
      // Canonically equivalent forms count as the same text.
      m_showsOutput(example.output.normalized(QString::NormalizationForm_C)
                    != example.input.normalized(QString::NormalizationForm_C))
{
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(44);
    setAccessibleName(outsidetext::accessibleText(example.input));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 11, 14, 11);
    layout->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(8);
    texts->addWidget(exampleText(example.input, 14, false, this));
    if (m_showsOutput) {
        texts->addWidget(new DesktopListDivider(0, this));
        texts->addWidget(exampleText(example.output, 13, true, this));
    }
    layout->addLayout(texts, 1);
    m_actions = new QWidget(this);
    auto *actions = new QHBoxLayout(m_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(2);
    m_edit = new RowIconButton(QStringLiteral("pencil"), QStringLiteral("Edit"), false, m_actions);
    m_delete = new RowIconButton(QStringLiteral("trash"), QStringLiteral("Delete"), true, m_actions);
    actions->addWidget(m_edit);
    actions->addWidget(m_delete);
    connect(m_edit, &QAbstractButton::clicked, this, &PlaybookExampleRow::editRequested);
    connect(m_delete, &QAbstractButton::clicked, this, &PlaybookExampleRow::deleteRequested);
    auto *fade = new QGraphicsOpacityEffect(m_actions);
    fade->setOpacity(0);
    m_actions->setGraphicsEffect(fade);
    layout->addWidget(m_actions, 0, Qt::AlignTop);
}

void PlaybookExampleRow::setHovered(bool hovered)
{
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_actions->graphicsEffect()))
        fade->setOpacity(hovered ? 1 : 0);
}

void PlaybookExampleRow::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void PlaybookExampleRow::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

void PlaybookExampleRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Edit")), &QAction::triggered, this, &PlaybookExampleRow::editRequested);
    connect(menu.addAction(QStringLiteral("Delete\u2026")), &QAction::triggered, this,
            &PlaybookExampleRow::deleteRequested);
    menu.exec(event->globalPos());
}

#include "moc_PlaybookExampleRow.cpp"
