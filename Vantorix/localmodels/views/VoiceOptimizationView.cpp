#include "localmodels/views/VoiceOptimizationView.h"

#include "foundation/DetachedTask.h"
#include "localmodels/VoiceOptimizationController.h"
#include "localmodels/views/EngineRowView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}
} // namespace

VoiceOptimizationView::VoiceOptimizationView(VoiceOptimizationController &controller, QWidget *parent)
    : QWidget(parent), m_c(controller)
{
    setMinimumSize(680, 520);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    header->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Voice Recognition Optimization"), this);
    title->setTextFormat(Qt::PlainText);
    QFont tf = title->font();
    tf.setPointSize(13);
    tf.setBold(true);
    title->setFont(tf);
    texts->addWidget(title);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setObjectName(QStringLiteral("benchmark-status"));
    m_status->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_status);
    header->addLayout(texts, 1);
    auto *ram = new QVBoxLayout;
    ram->setSpacing(1);
    auto *caption = new QLabel(QStringLiteral("App RAM"), this);
    caption->setTextFormat(Qt::PlainText);
    caption->setAlignment(Qt::AlignRight);
    caption->setForegroundRole(QPalette::PlaceholderText);
    ram->addWidget(caption);
    m_ram = new QLabel(this);
    m_ram->setTextFormat(Qt::PlainText);
    m_ram->setAlignment(Qt::AlignRight);
    QFont rf = m_ram->font();
    rf.setWeight(QFont::DemiBold);
    rf.setStyleHint(QFont::Monospace);
    m_ram->setFont(rf);
    ram->addWidget(m_ram);
    header->addLayout(ram);
    column->addLayout(header);
    column->addWidget(divider(this));

    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(16, 10, 16, 10);
    controls->setSpacing(10);
    m_record = new QPushButton(this);
    controls->addWidget(m_record);
    m_sampleReady = new QLabel(QStringLiteral("✓ sample ready"), this);
    m_sampleReady->setTextFormat(Qt::PlainText);
    m_sampleReady->setForegroundRole(QPalette::PlaceholderText);
    controls->addWidget(m_sampleReady);
    controls->addStretch(1);
    m_sequential = new QPushButton(QStringLiteral("Test all (sequential)"), this);
    m_coldWarmAll = new QPushButton(QStringLiteral("Cold + Warm all"), this);
    m_coldWarmAll->setToolTip(QStringLiteral("Per engine: unload model, time a cold run, then a warm run."));
    m_concurrent = new QPushButton(QStringLiteral("Test all (concurrent)"), this);
    m_concurrent->setToolTip(QStringLiteral("Loads every model at once — useful to measure peak combined RAM."));
    controls->addWidget(m_sequential);
    controls->addWidget(m_coldWarmAll);
    controls->addWidget(m_concurrent);
    column->addLayout(controls);
    column->addWidget(divider(this));

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The rows fit the window's width; they never scroll sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(16, 16, 16, 16);
    rows->setSpacing(10);
    for (const ASREngine &engine : VoiceOptimizationController::engines()) {
        auto *row = new EngineRowView(m_c, engine, list);
        m_rows << row;
        rows->addWidget(row);
    }
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);

    VoiceOptimizationController *c = &m_c;
    connect(m_record, &QPushButton::clicked, this, [c] {
        if (c->isRecording())
            c->stopRecording();
        else
            c->recordSample();
    });
    connect(m_sequential, &QPushButton::clicked, this,
            [c] { startDetached(c->testAllSequential(), QStringLiteral("[VoiceOptimizationView] sequential")); });
    connect(m_coldWarmAll, &QPushButton::clicked, this,
            [c] { startDetached(c->testColdWarmAll(), QStringLiteral("[VoiceOptimizationView] cold and warm")); });
    connect(m_concurrent, &QPushButton::clicked, this,
            [c] { startDetached(c->testAllConcurrent(), QStringLiteral("[VoiceOptimizationView] concurrent")); });
    connect(c, &VoiceOptimizationController::changed, this, &VoiceOptimizationView::refresh);
    refresh();
}

bool VoiceOptimizationView::showsSampleReady() const
{
    return !m_sampleReady->isHidden();
}

EngineRowView *VoiceOptimizationView::row(const QString &rawValue) const
{
    for (EngineRowView *r : m_rows) {
        if (r->engine().rawValue == rawValue)
            return r;
    }
    return nullptr;
}

void VoiceOptimizationView::refresh()
{
    m_status->setText(m_c.statusMessage());
    m_ram->setText(QString::number(m_c.appRAMMB(), 'f', 0) + QStringLiteral(" MB"));
    if (m_c.isRecording()) {
        m_record->setText(QStringLiteral("■ Recording… %1s").arg(m_c.recordRemaining()));
        m_record->setStyleSheet(QStringLiteral("color: #d73a31;"));
    } else {
        m_record->setText(QStringLiteral("● Record 3s sample"));
        m_record->setStyleSheet(QString());
    }
    m_sampleReady->setVisible(m_c.sampleFile().has_value());
    const bool canRunAll = m_c.sampleFile().has_value() && m_c.running().isEmpty();
    m_sequential->setEnabled(canRunAll);
    m_coldWarmAll->setEnabled(canRunAll);
    m_concurrent->setEnabled(canRunAll);
    for (EngineRowView *row : m_rows)
        row->refresh();
}

#include "moc_VoiceOptimizationView.cpp"
