#include "localmodels/views/LocalLLMSettingsSection.h"

#include "foundation/DetachedTask.h"
#include "localmodels/LocalLLMService.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kEntryName = QStringLiteral("Gemma 4 E2B (local)");
const QColor kAccent = QColor::fromRgbF(0.14f, 0.45f, 0.95f);
const QColor kGreen = QColor(0x2e, 0xa0, 0x43);
const QColor kRed = QColor(0xd7, 0x3a, 0x31);
// A short answer is enough to see that the model runs.
constexpr int kTryTokens = 128;

// The row's symbol: a chip, or a green disc with a check once installed.
class CardIcon : public QWidget {
public:
    explicit CardIcon(QWidget *parent) : QWidget(parent) { setFixedSize(24, 24); }
    void setInstalled(bool installed)
    {
        m_installed = installed;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
        if (m_installed) {
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawEllipse(r);
            QPainterPath check;
            check.moveTo(r.left() + r.width() * 0.27, r.top() + r.height() * 0.52);
            check.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.69);
            check.lineTo(r.left() + r.width() * 0.74, r.top() + r.height() * 0.34);
            p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(check);
            return;
        }
        p.setPen(QPen(kAccent, 1.6));
        p.setBrush(Qt::NoBrush);
        const QRectF chip = r.adjusted(3, 3, -3, -3);
        p.drawRoundedRect(chip, 2, 2);
        p.drawRect(chip.adjusted(3, 3, -3, -3));
        for (int i = 0; i < 3; ++i) {
            const double t = chip.left() + chip.width() * (0.25 + 0.25 * i);
            const double u = chip.top() + chip.height() * (0.25 + 0.25 * i);
            p.drawLine(QPointF(t, r.top()), QPointF(t, chip.top()));
            p.drawLine(QPointF(t, chip.bottom()), QPointF(t, r.bottom()));
            p.drawLine(QPointF(r.left(), u), QPointF(chip.left(), u));
            p.drawLine(QPointF(chip.right(), u), QPointF(r.right(), u));
        }
    }

private:
    bool m_installed = false;
};

QLabel *note(const QString &text, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont f = label->font();
    f.setPointSize(pointSize);
    label->setFont(f);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QString homeAbbreviated(const QString &path)
{
    const QString home = QDir::homePath();
    return path.startsWith(home + u'/') ? u'~' + path.mid(home.size()) : path;
}
} // namespace

LocalLLMSettingsSection::LocalLLMSettingsSection(LocalLLMService &service, QWidget *parent)
    : SettingsSection(QStringLiteral("On-device Model"), parent), m_service(service)
{
    setObjectName(QStringLiteral("local-llm-card"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // No chat offers the model in a menu yet, so the card names none.
    column->addWidget(note(QStringLiteral("Download Gemma 4 E2B to chat fully offline. It runs locally on this "
                                          "computer — no data leaves it."),
                           10, content));

    auto *row = new QWidget(content);
    row->setObjectName(QStringLiteral("local-llm-row"));
    row->setAttribute(Qt::WA_StyledBackground);
    row->setStyleSheet(QStringLiteral("#local-llm-row { background: rgba(127,127,127,0.08); border-radius: 10px; }"));
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(12, 12, 12, 12);
    h->setSpacing(12);
    m_icon = new CardIcon(row);
    h->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(kEntryName, row);
    title->setTextFormat(Qt::PlainText);
    QFont tf = title->font();
    tf.setWeight(QFont::DemiBold);
    title->setFont(tf);
    texts->addWidget(title);
    m_status = new QLabel(row);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(QStringLiteral("local-llm-status"));
    m_status->setWordWrap(true);
    QFont sf = m_status->font();
    sf.setPointSize(9);
    m_status->setFont(sf);
    texts->addWidget(m_status);
    h->addLayout(texts, 1);

    m_progress = new QProgressBar(row);
    m_progress->setRange(0, 0); // busy
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(48);
    h->addWidget(m_progress);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), row);
    h->addWidget(m_cancel);
    m_installed = new QLabel(QStringLiteral("✓ Installed"), row);
    m_installed->setTextFormat(Qt::PlainText);
    m_installed->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(kGreen.name()));
    h->addWidget(m_installed);
    m_button = new QPushButton(row);
    m_button->setDefault(true);
    h->addWidget(m_button);
    column->addWidget(row);

    // Once installed, a question typed here is answered by the model, piece by piece.
    m_tryField = new QLineEdit(content);
    m_tryField->setObjectName(QStringLiteral("local-llm-try"));
    m_tryField->setPlaceholderText(QStringLiteral("Ask the model something and press Enter"));
    column->addWidget(m_tryField);
    m_answer = new QLabel(content);
    m_answer->setTextFormat(Qt::PlainText);
    m_answer->setObjectName(QStringLiteral("local-llm-answer"));
    m_answer->setWordWrap(true);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_answer->hide();
    column->addWidget(m_answer);

    column->addWidget(note(QStringLiteral("Downloads to %1 and runs offline. Requires Python 3.11 and Debian's torch "
                                          "runtime (sudo apt install python3.11-venv python3-torch "
                                          "python3-sentencepiece) and ~3 GB of free space.")
                               .arg(homeAbbreviated(service.root())),
                           8, content));
    setContent(content);

    connect(m_button, &QPushButton::clicked, this, [this] { m_service.startInstall(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_service.cancelInstall(); });
    connect(&m_service, &LocalLLMService::installChanged, this, &LocalLLMSettingsSection::refresh);
    connect(m_tryField, &QLineEdit::returnPressed, this, &LocalLLMSettingsSection::ask);
    refresh();
}

void LocalLLMSettingsSection::ask()
{
    const QString question = m_tryField->text().trimmed();
    if (question.isEmpty() || m_asking)
        return;
    m_asking = true;
    m_tryField->setEnabled(false);
    m_answer->setStyleSheet(QString());
    m_answer->setText(QStringLiteral("…"));
    m_answer->show();
    startDetached(answer(question), QStringLiteral("[LocalLLMSettingsSection] try"));
}

QCoro::Task<void> LocalLLMSettingsSection::answer(QString question)
{
    QPointer<LocalLLMSettingsSection> self(this);
    auto text = std::make_shared<QString>();
    auto shown = [self, text](const QString &piece) {
        *text += piece;
        if (self)
            self->m_answer->setText(*text);
    };
    QCoro::Task<std::optional<QString>> reply = m_service.generate(question, {}, kTryTokens, shown);
    const std::optional<QString> error = co_await std::move(reply);
    if (!self)
        co_return;
    m_asking = false;
    m_tryField->setEnabled(true);
    if (error) {
        m_answer->setText(*error);
        m_answer->setStyleSheet(QStringLiteral("color: %1;").arg(kRed.name()));
    } else if (text->isEmpty()) {
        m_answer->setText(QStringLiteral("The model gave no answer."));
    }
}

QString LocalLLMSettingsSection::answerText() const
{
    return m_answer->isHidden() ? QString() : m_answer->text();
}

void LocalLLMSettingsSection::showEvent(QShowEvent *event)
{
    // The disk may have changed while the card was hidden.
    refresh();
    SettingsSection::showEvent(event);
}

QString LocalLLMSettingsSection::statusText() const
{
    return m_status->text();
}

bool LocalLLMSettingsSection::showsInstalledMark() const
{
    return !m_installed->isHidden();
}

bool LocalLLMSettingsSection::showsProgress() const
{
    return !m_progress->isHidden();
}

void LocalLLMSettingsSection::refresh()
{
    m_state = LocalLLMCardState::of(m_service.install(), m_service.isAvailable());
    static_cast<CardIcon *>(m_icon)->setInstalled(m_state.icon == LocalLLMCardState::Icon::Installed);
    m_status->setText(m_state.status);
    const QColor colour = m_state.tone == LocalLLMCardState::Tone::Green ? kGreen
        : m_state.tone == LocalLLMCardState::Tone::Red                   ? kRed
                                                                         : palette().color(QPalette::PlaceholderText);
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    // The status wraps to as many lines as it has: nothing is cut under the title.
    m_progress->setVisible(m_state.control == LocalLLMCardState::Control::Progress);
    m_cancel->setVisible(m_state.cancellable);
    m_installed->setVisible(m_state.control == LocalLLMCardState::Control::InstalledMark);
    m_button->setVisible(m_state.control == LocalLLMCardState::Control::Button);
    m_button->setText(m_state.buttonText);
    m_button->setEnabled(!m_service.install().isRunning());
    const bool canTry = m_service.isAvailable() && !m_service.install().isRunning();
    m_tryField->setVisible(canTry);
    if (!canTry)
        m_answer->hide();
}

#include "moc_LocalLLMSettingsSection.cpp"
