#pragma once
// Assembles TakeDisplayState from the view model's and the bar status's
// published fields: one state for the current values at once, then one after
// every change of any of the six fields, each delivered asynchronously on the
// main thread. The demonstration flag comes through its own signal, without
// repeats.

#include "floatingbar/TakeDisplayState.h"

#include <QObject>

class ContentViewModel;
class FloatingBarStatus;

class TakeDisplayFeed : public QObject {
    Q_OBJECT
public:
    TakeDisplayFeed(ContentViewModel &viewModel, FloatingBarStatus &status, QObject *parent = nullptr);

    TakeDisplayState current() const;

Q_SIGNALS:
    void stateDelivered(const TakeDisplayState &state);
    void demoingDelivered(bool demoing);

private:
    void changed();

    ContentViewModel &m_viewModel;
    FloatingBarStatus &m_status;
    bool m_lastDemo = false;
};
