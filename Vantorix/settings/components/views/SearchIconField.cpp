#include "settings/components/views/SearchIconField.h"

#include "settings/components/views/ComponentGlyph.h"
#include "settings/components/views/HeaderIconButton.h"
#include "settings/views/DesktopPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

namespace {

QIcon searchGlyphIcon(const QString &symbol, const QColor &colour, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    componentglyph::paint(p, QRectF(0, 0, size, size), symbol, colour, size);
    return QIcon(pixmap);
}

} // namespace

SearchIconField::SearchIconField(const QString &prompt, double width, QWidget *parent)
    : QWidget(parent), m_prompt(prompt), m_width(width),
      m_button(new HeaderIconButton(QStringLiteral("magnifyingglass"), prompt, false, this)),
      m_expanded(new QWidget(this)), m_field(new QLineEdit(m_expanded)), m_close(new QToolButton(m_expanded))
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_button);
    outer->addWidget(m_expanded);

    auto *row = new QHBoxLayout(m_expanded);
    row->setContentsMargins(9, 0, 9, 0);
    row->setSpacing(7);
    auto *glass = new QLabel(m_expanded);
    glass->setTextFormat(Qt::PlainText);
    glass->setPixmap(
        searchGlyphIcon(QStringLiteral("magnifyingglass"), desktoppalette::secondary(palette()), 12).pixmap(12, 12));
    row->addWidget(glass);
    m_field->setPlaceholderText(prompt);
    m_field->setFrame(false);
    QFont f = m_field->font();
    f.setPixelSize(13);
    m_field->setFont(f);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    m_field->installEventFilter(this);
    row->addWidget(m_field, 1);
    m_close->setIcon(searchGlyphIcon(QStringLiteral("xmark.circle.fill"), desktoppalette::secondary(palette()), 12));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Close search"));
    m_close->setAccessibleName(QStringLiteral("Close search"));
    m_close->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_close);
    m_expanded->setFixedSize(int(width), 28);

    // Ctrl+F belongs to the collapsed button: it does nothing while the field is open.
    m_find = new QShortcut(QKeySequence::Find, m_button, nullptr, nullptr, Qt::WindowShortcut);
    connect(m_find, &QShortcut::activated, this, &SearchIconField::open);
    connect(m_button, &QAbstractButton::clicked, this, &SearchIconField::open);
    connect(m_close, &QToolButton::clicked, this, &SearchIconField::close);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text == m_text)
            return;
        m_text = text;
        apply();
        Q_EMIT textChanged(text);
    });
    apply();
}

void SearchIconField::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_field->setText(text);
    apply();
    Q_EMIT textChanged(text);
}

bool SearchIconField::hasFieldFocus() const
{
    return m_field->hasFocus();
}

QColor SearchIconField::outlineColour() const
{
    if (hasFieldFocus())
        return desktoppalette::withAlpha(desktoppalette::adaptiveAccent(palette()), 0.6);
    return desktoppalette::primary(palette(), 0.12);
}

void SearchIconField::open()
{
    if (isExpanded() && m_open)
        return;
    m_open = true;
    apply();
    // Focus moves in once the expanded field is shown.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(Qt::ShortcutFocusReason); });
}

void SearchIconField::close()
{
    setText(QString());
    m_field->clearFocus();
    m_open = false;
    apply();
}

void SearchIconField::apply()
{
    const bool expanded = isExpanded();
    m_button->setVisible(!expanded);
    m_expanded->setVisible(expanded);
    m_find->setEnabled(!expanded);
    update();
}

bool SearchIconField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        const bool escape = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
        if (escape) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                close();
            return true;
        }
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
    }
    return QWidget::eventFilter(watched, event);
}

void SearchIconField::paintEvent(QPaintEvent *)
{
    if (!isExpanded())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(m_expanded->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setBrush(desktoppalette::primary(palette(), 0.05));
    p.setPen(QPen(outlineColour(), 1));
    p.drawRoundedRect(r, 8, 8);
}

#include "moc_SearchIconField.cpp"
