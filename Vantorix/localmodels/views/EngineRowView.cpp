#include "localmodels/views/EngineRowView.h"

#include "foundation/DetachedTask.h"
#include "localmodels/VoiceOptimizationController.h"
#include "localmodels/views/EngineRowContent.h"
#include "settings/views/ElidedLabel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QColor kDotGreen(0x34, 0xa8, 0x53);

QLabel *smallLabel(const QString &text, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSize(pointSize);
    label->setFont(f);
    return label;
}

// A label, a value and a bar of the value's fraction.
class MeterView : public QWidget {
public:
    MeterView(const EngineRowContent::Meter &meter, QWidget *parent) : QWidget(parent), m_meter(meter)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(3);
        auto *line = new QHBoxLayout;
        auto *label = smallLabel(meter.label, 8, this);
        label->setForegroundRole(QPalette::PlaceholderText);
        line->addWidget(label);
        line->addStretch(1);
        auto *value = smallLabel(meter.value, 9, this);
        QFont f = value->font();
        f.setWeight(QFont::DemiBold);
        f.setStyleHint(QFont::Monospace);
        value->setFont(f);
        line->addWidget(value);
        column->addLayout(line);
        column->addSpacing(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track(0, height() - 6, width(), 6);
        QColor base = palette().color(QPalette::WindowText);
        base.setAlphaF(0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(base);
        p.drawRoundedRect(track, 3, 3);
        if (m_meter.fraction > 0) {
            QColor fill = m_meter.colour;
            fill.setAlphaF(0.7f);
            p.setBrush(fill);
            p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * m_meter.fraction, 6), 3, 3);
        }
    }

private:
    EngineRowContent::Meter m_meter;
};
} // namespace

EngineRowView::EngineRowView(VoiceOptimizationController &controller, ASREngine engine, QWidget *parent)
    : QWidget(parent), m_c(controller), m_engine(std::move(engine))
{
    setObjectName(QStringLiteral("engine-row-") + m_engine.rawValue);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *title = new QHBoxLayout;
    title->setSpacing(10);
    m_dot = new QWidget(this);
    m_dot->setFixedSize(8, 8);
    title->addWidget(m_dot);
    // The name and the note are cut with "…" rather than widen the row past the window.
    auto *name = new ElidedLabel(m_engine.displayName, this);
    name->setObjectName(QStringLiteral("engine-name"));
    QFont nf = name->font();
    nf.setWeight(QFont::DemiBold);
    name->setFont(nf);
    title->addWidget(name);
    m_note = new ElidedLabel(QString(), this);
    m_note->setObjectName(QStringLiteral("engine-note"));
    QFont notes = m_note->font();
    notes.setPointSize(8);
    m_note->setFont(notes);
    m_note->setForegroundRole(QPalette::PlaceholderText);
    title->addWidget(m_note, 1);
    title->addStretch(0);
    m_spinner = new QProgressBar(this);
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedWidth(40);
    title->addWidget(m_spinner);
    m_test = new QPushButton(QStringLiteral("Test"), this);
    title->addWidget(m_test);
    m_coldWarm = new QPushButton(QStringLiteral("Cold+Warm"), this);
    m_coldWarm->setToolTip(QStringLiteral("Unloads the model, times a cold run, then a warm run."));
    title->addWidget(m_coldWarm);
    column->addLayout(title);

    m_meters = new QHBoxLayout;
    m_meters->setSpacing(18);
    column->addLayout(m_meters);
    m_residentNote = smallLabel(QStringLiteral("Cold ≈ warm — the system keeps this model resident, so it can't be "
                                               "force-unloaded for a true cold start."),
                                8, this);
    m_residentNote->setWordWrap(true);
    m_residentNote->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_residentNote);
    m_line = smallLabel(QString(), 9, this);
    m_line->setWordWrap(true);
    m_line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_line);

    VoiceOptimizationController *c = &m_c;
    const ASREngine e = m_engine;
    connect(m_test, &QPushButton::clicked, this,
            [c, e] { startDetached(c->test(e), QStringLiteral("[EngineRowView] test")); });
    connect(m_coldWarm, &QPushButton::clicked, this,
            [c, e] { startDetached(c->testColdWarm(e), QStringLiteral("[EngineRowView] cold and warm")); });
    refresh();
}

void EngineRowView::refresh()
{
    m_available = m_c.isAvailable(m_engine);
    QColor dot = m_available ? kDotGreen : palette().color(QPalette::PlaceholderText);
    if (!m_available)
        dot.setAlphaF(0.4f);
    m_dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(dot.name(QColor::HexArgb)));
    m_note->setText(m_available ? QString() : m_c.unavailableText(m_engine));
    m_note->setVisible(!m_available);
    const bool running = m_c.running().contains(m_engine.rawValue);
    m_spinner->setVisible(running);
    m_test->setVisible(!running);
    m_coldWarm->setVisible(!running);
    const bool usable = m_available && m_c.sampleFile().has_value();
    m_test->setEnabled(usable);
    m_coldWarm->setEnabled(usable);

    const EngineRowContent content = EngineRowContent::of(m_c, m_engine);
    while (QLayoutItem *item = m_meters->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_meterTexts.clear();
    for (const EngineRowContent::Meter &meter : content.meters) {
        m_meters->addWidget(new MeterView(meter, this), 1);
        m_meterTexts << meter.label + QStringLiteral(": ") + meter.value;
    }
    m_residentNote->setVisible(content.residentNote);
    m_line->setVisible(content.line != EngineRowContent::Line::None);
    m_line->setText(content.text);
    if (content.line == EngineRowContent::Line::Text) {
        m_line->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_line->setStyleSheet(QString());
        m_line->setForegroundRole(QPalette::PlaceholderText);
    } else {
        m_line->setStyleSheet(QStringLiteral("color: #f08c1a;"));
    }
}

bool EngineRowView::showsSpinner() const
{
    return !m_spinner->isHidden();
}

QString EngineRowView::noteText() const
{
    return m_note->isHidden() ? QString() : m_note->text();
}

QString EngineRowView::lineText() const
{
    return m_line->isHidden() ? QString() : m_line->text();
}

QStringList EngineRowView::meterTexts() const
{
    return m_meterTexts;
}

void EngineRowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.04f);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.08f);
    p.setPen(QPen(line, 0.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

#include "moc_EngineRowView.cpp"
