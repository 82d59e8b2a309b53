#include "home/views/HistoryRow.h"

#include "foundation/OutsideText.h"

#include "home/TranscriptionPlayback.h"
#include "home/core/AccentColors.h"

#include "settings/components/views/AppNameIcon.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kHistoryRowMinimumHeight = 44;

QPushButton *rowButton(const QString &title, QWidget *parent)
{
    auto *b = new QPushButton(title, parent);
    QFont f = b->font();
    f.setPointSizeF(12 * 0.75);
    f.setWeight(QFont::Medium);
    b->setFont(f);
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(title);
    return b;
}

// The transcript cut to `lines` lines of the label's width, from a text
// already bounded to what such lines can show. The lines are broken in one
// pass of the text (word boundaries first, anywhere in a word longer than the
// width), the last one elided.
QString elidedToLines(const QString &text, const QFont &font, int width, int lines)
{
    if (width <= 0 || lines <= 0)
        return text;
    const QFontMetrics fm(font);
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList out;
    qsizetype restStart = 0;
    if (lines > 1) {
        QTextLayout layout(flat, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (int i = 0; i < lines - 1; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            out << flat.mid(line.textStart(), line.textLength()).trimmed();
            restStart = line.textStart() + line.textLength();
        }
        layout.endLayout();
    }
    const QString rest = flat.mid(restStart).trimmed();
    if (!rest.isEmpty())
        out << fm.elidedText(rest, Qt::ElideRight, width);
    return out.join(QLatin1Char('\n'));
}

} // namespace

QString HistoryRow::trimmedWord(const QString &word)
{
    qsizetype start = 0, end = word.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(word.at(start)))
        ++start;
    while (end > start && blank(word.at(end - 1)))
        --end;
    return word.mid(start, end - start);
}

HistoryRow::HistoryRow(Inputs inputs, QWidget *parent) : QWidget(parent), m_in(std::move(inputs))
{
    if (!m_in.wordState)
        m_in.wordState = &m_ownWordState;
    setAttribute(Qt::WA_Hover);
    setToolTip(outsidetext::toolTip(m_in.isOpen ? QString() : m_in.item.metaLine()));
    setAccessibleName(outsidetext::accessibleText(m_in.item.text));
    setAccessibleDescription(m_in.onToggle ? QStringLiteral("Opens its actions") : QString());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    // The service's application name, as long as a name is.
    const std::optional<QString> app = m_in.item.app
        ? std::optional<QString>(outsidetext::bounded(*m_in.item.app, outsidetext::kLineCharacters))
        : std::nullopt;
    auto *icon = new AppNameIcon(app, 20, *m_in.icons, m_in.favicons, this);
    icon->setContentsMargins(0, 1, 0, 0);
    header->addWidget(icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    QFont tf = m_text->font();
    tf.setPointSizeF(14 * 0.75);
    m_text->setFont(tf);
    m_text->setWordWrap(m_in.isOpen);
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (m_in.isOpen) {
        // The whole text, as much of it as a page lays out; Copy takes all of it.
        m_text->setText(outsidetext::bounded(m_in.item.text, outsidetext::kWholeTextCharacters));
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    header->addWidget(m_text, 1, Qt::AlignTop);
    m_hoverCopy = rowButton(QStringLiteral("Copy"), this);
    connect(m_hoverCopy, &QPushButton::clicked, this, [this] {
        if (m_in.onCopy)
            m_in.onCopy();
    });
    header->addWidget(m_hoverCopy, 0, Qt::AlignTop);
    if (m_in.onPaste && !m_in.onToggle) {
        m_hoverPaste = rowButton(QStringLiteral("Paste"), this);
        connect(m_hoverPaste, &QPushButton::clicked, this, [this] { m_in.onPaste(); });
        header->addWidget(m_hoverPaste, 0, Qt::AlignTop);
    }
    auto *time = new QLabel(QLocale().toString(m_in.item.timestamp.toLocalTime().time(), QLocale::ShortFormat), this);
    time->setTextFormat(Qt::PlainText);
    QFont timeFont = time->font();
    timeFont.setPointSizeF(12 * 0.75);
    time->setFont(timeFont);
    time->setContentsMargins(0, 2, 0, 0);
    time->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(time, 0, Qt::AlignTop);
    column->addLayout(header);

    if (m_in.isOpen) {
        m_openArea = new QWidget(this);
        auto *open = new QVBoxLayout(m_openArea);
        open->setContentsMargins(30, 10, 0, 0);
        open->setSpacing(10);
        auto *meta = new QLabel(outsidetext::bounded(m_in.item.metaLine(), outsidetext::kLineCharacters), m_openArea);
        meta->setTextFormat(Qt::PlainText);
        QFont mf = meta->font();
        mf.setPointSizeF(12 * 0.75);
        meta->setFont(mf);
        meta->setForegroundRole(QPalette::PlaceholderText);
        open->addWidget(meta);

        auto *bar = new QHBoxLayout;
        bar->setSpacing(8);
        auto *copy = rowButton(QStringLiteral("Copy"), m_openArea);
        connect(copy, &QPushButton::clicked, this, [this] {
            if (m_in.onCopy)
                m_in.onCopy();
        });
        bar->addWidget(copy);
        if (m_in.onPaste) {
            m_paste = rowButton(QStringLiteral("Paste into the app"), m_openArea);
            m_paste->setToolTip(QStringLiteral("Types this into the text box you were last in"));
            connect(m_paste, &QPushButton::clicked, this, [this] { m_in.onPaste(); });
            bar->addWidget(m_paste);
        }
        if (m_in.playback) {
            m_play = rowButton(QStringLiteral("Play"), m_openArea);
            QPointer<TranscriptionPlayback> playback(m_in.playback);
            const QString id = m_in.item.id;
            connect(m_play, &QPushButton::clicked, this, [playback, id] {
                if (playback)
                    playback->toggle(id);
            });
            connect(m_in.playback, &TranscriptionPlayback::changed, this, &HistoryRow::updatePlay);
            bar->addWidget(m_play);
            updatePlay();
        }
        if (m_in.onAddWord) {
            auto *addWord = rowButton(QStringLiteral("Add a word"), m_openArea);
            addWord->setToolTip(QStringLiteral("Add a name or word from this to your dictionary"));
            connect(addWord, &QPushButton::clicked, this, [this] { showWordField(!m_in.wordState->adding); });
            bar->addWidget(addWord);
        }
        if (m_in.onDelete) {
            auto *del = rowButton(m_in.isDeleting ? QStringLiteral("Deleting\u2026") : QStringLiteral("Delete"),
                                  m_openArea);
            del->setToolTip(QStringLiteral("Deletes this dictation and its recording"));
            del->setEnabled(!m_in.isDeleting);
            QPalette p = del->palette();
            p.setColor(QPalette::ButtonText, m_in.isDeleting ? p.color(QPalette::PlaceholderText) : QColor(Qt::red));
            del->setPalette(p);
            connect(del, &QPushButton::clicked, this, [this] { m_in.onDelete(); });
            bar->addWidget(del);
        }
        bar->addStretch();
        open->addLayout(bar);

        if (m_in.onAddWord) {
            m_wordRow = new QWidget(m_openArea);
            auto *wordLayout = new QHBoxLayout(m_wordRow);
            wordLayout->setContentsMargins(0, 0, 0, 0);
            wordLayout->setSpacing(8);
            m_wordField = new QLineEdit(m_wordRow);
            m_wordField->setPlaceholderText(QStringLiteral("A name or word Vantorix should spell this way"));
            m_wordField->setMaximumWidth(320);
            m_wordField->setText(m_in.wordState->word);
            m_wordAdd = rowButton(QStringLiteral("Add"), m_wordRow);
            m_wordAdd->setDefault(true);
            auto enableAdd = [this] {
                m_in.wordState->word = m_wordField->text();
                m_wordAdd->setEnabled(!trimmedWord(m_wordField->text()).isEmpty());
            };
            connect(m_wordField, &QLineEdit::textChanged, this, enableAdd);
            connect(m_wordField, &QLineEdit::returnPressed, this, &HistoryRow::submitWord);
            connect(m_wordAdd, &QPushButton::clicked, this, &HistoryRow::submitWord);
            enableAdd();
            wordLayout->addWidget(m_wordField);
            wordLayout->addWidget(m_wordAdd);
            wordLayout->addStretch();
            m_wordRow->setVisible(m_in.wordState->adding);
            open->addWidget(m_wordRow);
        }
        if (m_in.deleteError) {
            auto *error = new QLabel(*m_in.deleteError, m_openArea);
            error->setTextFormat(Qt::PlainText);
            QPalette p = error->palette();
            p.setColor(QPalette::WindowText, Qt::red);
            error->setPalette(p);
            open->addWidget(error);
        }
        column->addWidget(m_openArea);
    }
    updateHover();
    // The cut of a closed transcript follows the width it gets, each time it changes.
    if (!m_in.isOpen) {
        m_text->installEventFilter(this);
        cutTranscript();
    }
}

QSize HistoryRow::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(QSize(0, kHistoryRowMinimumHeight));
}

QSize HistoryRow::minimumSizeHint() const
{
    return QWidget::minimumSizeHint().expandedTo(QSize(0, kHistoryRowMinimumHeight));
}

void HistoryRow::cutTranscript()
{
    // A few lines show a block at most: the text is bounded before any layout.
    const QString cut = elidedToLines(outsidetext::bounded(m_in.item.text, outsidetext::kBlockCharacters),
                                      m_text->font(), m_text->width(), m_in.lineLimit);
    if (cut != m_text->text())
        m_text->setText(cut);
}

bool HistoryRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::Resize
        && static_cast<QResizeEvent *>(event)->size().width() != static_cast<QResizeEvent *>(event)->oldSize().width())
        cutTranscript();
    return QWidget::eventFilter(watched, event);
}

void HistoryRow::updatePlay()
{
    if (!m_play || !m_in.playback)
        return;
    const TranscriptionPlayback::Control c = m_in.playback->control(m_in.item.id);
    m_play->setText(c.title);
    m_play->setAccessibleName(c.title);
    m_play->setToolTip(outsidetext::toolTip(c.tooltip));
    m_play->setEnabled(c.enabled);
}

void HistoryRow::updateHover()
{
    const bool show = m_hovered && !m_in.isOpen;
    m_hoverCopy->setVisible(show);
    if (m_hoverPaste)
        m_hoverPaste->setVisible(show);
    update();
}

void HistoryRow::showWordField(bool show)
{
    m_in.wordState->adding = show;
    if (!m_wordRow)
        return;
    m_wordRow->setVisible(show);
    if (show)
        QTimer::singleShot(0, m_wordField, [f = m_wordField] { f->setFocus(); });
}

void HistoryRow::submitWord()
{
    const QString word = trimmedWord(m_wordField->text());
    if (word.isEmpty())
        return;
    m_in.wordState->word.clear();
    m_in.wordState->adding = false;
    m_wordField->clear();
    m_wordRow->setVisible(false);
    m_in.onAddWord(word);
}

void HistoryRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    updateHover();
    QWidget::enterEvent(event);
}

void HistoryRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    updateHover();
    QWidget::leaveEvent(event);
}

void HistoryRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_in.onToggle)
        QTimer::singleShot(0, this, [toggle = m_in.onToggle] { toggle(); });
    QWidget::mouseReleaseEvent(event);
}

void HistoryRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_in.isOpen) {
        QColor wash = palette::adaptiveBlueWash();
        wash.setAlphaF(wash.alphaF() * 0.5);
        p.fillRect(rect(), wash);
    } else if (m_hovered) {
        QColor c = palette().color(QPalette::WindowText);
        c.setAlphaF(0.05);
        p.fillRect(rect(), c);
    }
}

#include "moc_HistoryRow.cpp"
