#include "account/views/TakeActivityMark.h"

#include "floatingbar/views/BarPainter.h"
#include "pipeline/ContentViewModel.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

TakeActivityMark::TakeActivityMark(ContentViewModel &viewModel, QWidget *parent)
    : QWidget(parent), m_vm(viewModel), m_meter(LevelMeter::Kind::Bar)
{
    setFixedHeight(14);
    setAccessibleName(QString()); // a picture of the level, nothing to read
    m_timer = new QTimer(this);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_kind == Kind::Meter)
            stepMeter();
        update();
    });
    hide();
}

void TakeActivityMark::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    switch (kind) {
    case Kind::None:
        m_timer->stop();
        hide();
        return;
    case Kind::Meter:
        // Every bar flat again each time the meter comes on screen.
        m_meter.appear(kBars);
        setFixedWidth(int(std::ceil(barpainter::meterWidth(kBars))));
        break;
    case Kind::Dots:
        setFixedWidth(17);
        break;
    }
    m_since.start();
    m_timer->start();
    show();
    update();
}

void TakeActivityMark::stepMeter()
{
    m_meter.step(double(m_vm.audioLevel()), m_vm.visualizationVolatility(), m_vm.visualizationDamping());
    update();
}

void TakeActivityMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    if (m_kind == Kind::Meter)
        barpainter::paintMeter(p, 0, mid, m_meter, kBars);
    else if (m_kind == Kind::Dots)
        barpainter::paintWritingDots(p, 0, mid, m_since.isValid() ? m_since.elapsed() / 1000.0 : 0);
}

#include "moc_TakeActivityMark.cpp"
