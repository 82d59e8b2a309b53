#pragma once
// The model slider inside the status menu: one tick per model tier with the
// tier's short name under it; dragging snaps to the ticks and selects at once
// while the menu stays open. The knob hides when the selected model is none of
// the tiers.

#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>

class QSlider;
class QPushButton;

class ModelStopsMenuView : public QWidget {
    Q_OBJECT
public:
    ModelStopsMenuView(QList<QPair<QString, QString>> stops, QString selected,
                       std::function<void(const QString &)> onSelect, int width = 300, QWidget *parent = nullptr);

    QString selected() const { return m_selected; }
    bool showsKnob() const;
    int sliderValue() const;
    // The index of the highlighted label, or -1.
    int highlightedIndex() const;
    void select(int index);
    QList<QPushButton *> labels() const { return m_labels; }

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void refresh();

    QList<QPair<QString, QString>> m_stops;
    QString m_selected;
    std::function<void(const QString &)> m_onSelect;
    QSlider *m_slider;
    QList<QPushButton *> m_labels;
};
