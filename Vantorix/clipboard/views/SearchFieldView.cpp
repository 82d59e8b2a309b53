#include "clipboard/views/SearchFieldView.h"

#include "clipboard/views/GlyphButton.h"
#include "clipboard/views/PanelGlyph.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

SearchFieldView::SearchFieldView(const QString &placeholder, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)),
      m_clear(new GlyphButton(panelglyph::Glyph::Cross, QColor(128, 128, 128, 204), 16, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(30, 6, 8, 6);
    row->setSpacing(8);
    m_field->setPlaceholderText(placeholder);
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = m_field->font();
    font.setPixelSize(14);
    m_field->setFont(font);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    row->addWidget(m_field, 1);
    row->addWidget(m_clear);
    m_clear->setToolTip(QStringLiteral("Clear"));
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        updateClearButton();
        Q_EMIT textEdited(text);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &SearchFieldView::submitted);
    connect(m_clear, &QAbstractButton::clicked, this, &SearchFieldView::clear);
    updateClearButton();
}

QString SearchFieldView::text() const
{
    return m_field->text();
}

void SearchFieldView::setText(const QString &text)
{
    if (m_field->text() != text)
        m_field->setText(text);
    updateClearButton();
}

bool SearchFieldView::isClearButtonShown() const
{
    return !m_clear->isHidden();
}

void SearchFieldView::clear()
{
    m_field->clear();
    updateClearButton();
    Q_EMIT textEdited(QString());
}

void SearchFieldView::updateClearButton()
{
    m_clear->setVisible(!m_field->text().isEmpty());
}

void SearchFieldView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The caret goes into the field without a click.
    m_field->setFocus(Qt::OtherFocusReason);
}

void SearchFieldView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor field = palette().color(QPalette::Base);
    field.setAlphaF(0.3);
    p.setPen(QPen(QColor(127, 127, 127, 40), 1));
    p.setBrush(field);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    panelglyph::paint(p, QRectF(8, (height() - 14) / 2.0, 14, 14), panelglyph::Glyph::Search,
                      palette().color(QPalette::PlaceholderText));
}

#include "moc_SearchFieldView.cpp"
