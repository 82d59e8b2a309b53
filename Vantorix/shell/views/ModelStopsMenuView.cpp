#include "shell/views/ModelStopsMenuView.h"

#include <QPushButton>
#include <QSlider>
#include <QStyle>

#include <cmath>

ModelStopsMenuView::ModelStopsMenuView(QList<QPair<QString, QString>> stops, QString selected,
                                       std::function<void(const QString &)> onSelect, int width, QWidget *parent)
    : QWidget(parent), m_stops(std::move(stops)), m_selected(std::move(selected)), m_onSelect(std::move(onSelect)),
      m_slider(new QSlider(Qt::Horizontal, this))
{
    setFixedSize(width, 52);
    m_slider->setRange(0, int(m_stops.size()) - 1);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_slider->setTracking(true);
    m_slider->setAccessibleName(QStringLiteral("Transcription model"));
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) { select(v); });
    for (int i = 0; i < m_stops.size(); ++i) {
        auto *label = new QPushButton(m_stops.at(i).first, this);
        label->setFlat(true);
        label->setAccessibleName(QStringLiteral("Select ") + m_stops.at(i).first);
        connect(label, &QPushButton::clicked, this, [this, i] { select(i); });
        m_labels << label;
    }
    refresh();
}

bool ModelStopsMenuView::showsKnob() const
{
    return highlightedIndex() >= 0;
}

int ModelStopsMenuView::sliderValue() const
{
    return m_slider->value();
}

int ModelStopsMenuView::highlightedIndex() const
{
    for (int i = 0; i < m_stops.size(); ++i)
        if (m_stops.at(i).second == m_selected)
            return i;
    return -1;
}

void ModelStopsMenuView::select(int index)
{
    if (index < 0 || index >= m_stops.size())
        return;
    const QString code = m_stops.at(index).second;
    if (code == m_selected)
        return;
    m_selected = code;
    refresh();
    if (m_onSelect)
        m_onSelect(code);
}

void ModelStopsMenuView::refresh()
{
    const int k = highlightedIndex();
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(k < 0 ? 0 : k);
    }
    // No knob when the selected model is none of the tiers.
    m_slider->setStyleSheet(
        k < 0 ? QStringLiteral("QSlider::handle:horizontal { background: transparent; border: none; }") : QString());
    for (int i = 0; i < m_labels.size(); ++i) {
        QFont f = m_labels.at(i)->font();
        f.setPointSizeF(9);
        f.setBold(i == k);
        m_labels.at(i)->setFont(f);
        m_labels.at(i)->setStyleSheet(i == k ? QStringLiteral("color: palette(highlight); border: none;")
                                             : QStringLiteral("color: palette(mid); border: none;"));
    }
    updateGeometry();
    resizeEvent(nullptr);
}

void ModelStopsMenuView::resizeEvent(QResizeEvent *)
{
    m_slider->setGeometry(30, 6, width() - 60, 24);
    const int n = int(m_stops.size());
    for (int i = 0; i < n; ++i) {
        QPushButton *label = m_labels.at(i);
        label->adjustSize();
        const int span = m_slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, m_slider);
        const double usable = m_slider->width() - span;
        const double cx = 30 + span / 2.0 + (n > 1 ? usable * i / (n - 1) : 0);
        label->move(int(std::lround(cx - label->width() / 2.0)), height() - label->height() - 2);
    }
}

#include "moc_ModelStopsMenuView.cpp"
