#include "analytics/views/TypingSpeedTestCard.h"

#include "analytics/TypingSpeedTestModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
QLabel *typingLabel(const QString &text, double pointSize, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}
} // namespace

TypingSpeedTestCard::TypingSpeedTestCard(TypingSpeedTestModel *model, QWidget *parent) : QFrame(parent), m_model(model)
{
    m_model->setParent(this);
    setObjectName(QStringLiteral("analyticsCard"));
    setFrameShape(QFrame::StyledPanel);
    setStyleSheet(QStringLiteral("QFrame#analyticsCard { border: 1px solid palette(mid); border-radius: 10px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->addWidget(typingLabel(QStringLiteral("Typing speed test"), 11, true, this));
    header->addStretch();
    m_timer = typingLabel(QString(), 10, true, this);
    m_timer->setAccessibleName(QStringLiteral("Time left"));
    header->addWidget(m_timer);
    column->addLayout(header);

    m_prompt = typingLabel(m_model->prompt(), 10, false, this);
    m_prompt->setWordWrap(true);
    m_prompt->setContentsMargins(12, 12, 12, 12);
    m_prompt->setStyleSheet(QStringLiteral("background: rgba(127,127,127,0.08); border-radius: 8px;"));
    column->addWidget(m_prompt);

    m_input = new QPlainTextEdit(this);
    m_input->setPlaceholderText(QStringLiteral("Start typing here..."));
    m_input->setAccessibleName(QStringLiteral("Typing test"));
    m_input->setMinimumHeight(60);
    m_input->setMaximumHeight(120);
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] { m_model->setTypedText(m_input->toPlainText()); });
    column->addWidget(m_input);

    m_result = new QWidget(this);
    auto *result = new QVBoxLayout(m_result);
    result->setContentsMargins(0, 2, 0, 0);
    result->setSpacing(10);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(24);
    m_wpm = typingLabel(QString(), 20, true, m_result);
    m_wpm->setStyleSheet(QStringLiteral("color: rgb(36, 115, 242);"));
    m_words = typingLabel(QString(), 20, true, m_result);
    figures->addWidget(m_wpm);
    figures->addWidget(m_words);
    figures->addStretch();
    auto *again = new QPushButton(QStringLiteral("Try again"), m_result);
    connect(again, &QPushButton::clicked, this, [this] { m_model->reset(); });
    figures->addWidget(again);
    result->addLayout(figures);
    m_note = typingLabel(QString(), 9.5, false, m_result);
    result->addWidget(m_note);
    m_status = typingLabel(QString(), 9.5, false, m_result);
    m_status->setWordWrap(true);
    result->addWidget(m_status);
    column->addWidget(m_result);

    connect(m_model, &TypingSpeedTestModel::changed, this, [this] { refresh(); });
    connect(m_model, &TypingSpeedTestModel::focusWanted, this, [this](bool focused) {
        if (focused)
            m_input->setFocus();
        else
            m_input->clearFocus();
    });
    refresh();
}

void TypingSpeedTestCard::refresh()
{
    const bool finished = m_model->state() == TypingSpeedTestModel::State::Finished;
    m_timer->setText(m_model->timerText());
    m_timer->setStyleSheet(m_model->timerIsUrgent() ? QStringLiteral("color: #d93025;")
                                                    : QStringLiteral("color: palette(placeholder-text);"));
    m_prompt->setText(m_model->prompt());
    m_input->setVisible(!finished);
    if (m_model->typedText().isEmpty() && !m_input->toPlainText().isEmpty()) {
        const QSignalBlocker block(m_input);
        m_input->clear();
    }
    m_result->setVisible(finished);
    const QLocale locale;
    m_wpm->setText(locale.toString(m_model->wpm()) + QStringLiteral(" wpm"));
    m_words->setText(locale.toString(m_model->wordsTyped()) + QLatin1Char(' ') + m_model->wordsLabel());
    m_note->setText(m_model->timeSavedNote());
    m_status->setText(m_model->isSaving() ? QStringLiteral("Saving tested speed to your account...")
                                          : m_model->saveStatus());
}

#include "moc_TypingSpeedTestCard.cpp"
