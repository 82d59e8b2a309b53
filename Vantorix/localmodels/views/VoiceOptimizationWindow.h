#pragma once
// The benchmark window ("Voice Recognition Optimization"): made at the first
// show() and kept, closing only hides it. While it is on screen the
// controller samples the program's memory every second.

#include <QObject>
#include "localmodels/views/VoiceOptimizationView.h"

#include <QPointer>

class QWidget;
class VoiceOptimizationController;

class VoiceOptimizationWindow : public QObject {
    Q_OBJECT
public:
    explicit VoiceOptimizationWindow(VoiceOptimizationController &controller, QObject *parent = nullptr);
    ~VoiceOptimizationWindow() override;

    // Opens or brings back the window, in front and active.
    void show();
    QWidget *window() const;
    VoiceOptimizationView *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VoiceOptimizationController &m_c;
    QPointer<VoiceOptimizationView> m_view;
};
