#pragma once
// Attaches focus restoration to a text input: reports the input's focus, its
// window's activation and its showing and hiding, and answers what holds the
// focus in its window.

#include "floatingbar/FocusRestoration.h"

#include <QObject>
#include <QPointer>

class QWidget;

class RestoreFocusFilter : public QObject {
    Q_OBJECT
public:
    RestoreFocusFilter(QWidget *input, const QString &id, FocusRestoration::Inputs &inputs, Clock &clock,
                       Scheduler &scheduler);
    FocusRestoration &restoration() { return *m_restoration; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();

    QPointer<QWidget> m_input;
    QPointer<QWidget> m_window;
    FocusRestoration *m_restoration = nullptr;
};
