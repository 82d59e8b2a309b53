#include "settings/components/views/InlineEditableText.h"

#include "settings/InlineEditModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

InlineEditableText::InlineEditableText(const QString &text, const QFont &font, const QColor &colour, bool isEditable,
                                       QWidget *parent)
    : QWidget(parent), m_model(new InlineEditModel(this)), m_label(new QLabel(this)), m_field(new QLineEdit(this))
{
    m_model->setText(text);
    m_model->setEditable(isEditable);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(font);
    m_label->setWordWrap(false);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    m_label->setPalette(pal);
    m_field->setFont(font);
    m_field->setPalette(pal);
    m_field->setFrame(false);
    m_field->setTextMargins(0, 0, 0, 0);
    m_field->setStyleSheet(QStringLiteral("background: transparent; padding: 0px;"));
    m_field->hide();
    m_field->installEventFilter(this);
    setCursor(isEditable ? Qt::IBeamCursor : Qt::ArrowCursor);

    connect(m_model, &InlineEditModel::changed, this, &InlineEditableText::changed);
    connect(m_model, &InlineEditModel::shownTextChanged, this, &InlineEditableText::refresh);
    connect(m_model, &InlineEditModel::editingChanged, this, [this](bool editing) {
        if (editing) {
            m_field->setText(m_model->draft());
            m_field->show();
            m_field->raise();
            // Focus moves in on a later turn, once the field is shown.
            QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::MouseFocusReason); });
        } else {
            m_field->hide();
        }
        refresh();
    });
    connect(m_field, &QLineEdit::textChanged, m_model, &InlineEditModel::setDraft);
    connect(m_field, &QLineEdit::returnPressed, m_model, &InlineEditModel::endEditing);
    refresh();
}

void InlineEditableText::setText(const QString &text)
{
    m_model->setText(text);
}

void InlineEditableText::refresh()
{
    m_label->setText(m_model->shownText());
    // While editing the label only sizes the view.
    QPalette pal = m_label->palette();
    QColor colour = m_field->palette().color(QPalette::Text);
    colour.setAlpha(m_model->isEditing() ? 0 : colour.alpha());
    pal.setColor(QPalette::WindowText, colour);
    m_label->setPalette(pal);
}

void InlineEditableText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_model->beginEditing();
    QWidget::mousePressEvent(event);
}

void InlineEditableText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_field->setGeometry(rect());
}

bool InlineEditableText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_model->isEditing()) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                m_model->cancelEditing();
            return true;
        }
        if (event->type() == QEvent::FocusOut && m_model->isEditing())
            m_model->focusLost();
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_InlineEditableText.cpp"
