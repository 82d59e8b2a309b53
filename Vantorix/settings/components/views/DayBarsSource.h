#pragma once
// What a painted chart of day bars tells screen readers of its bars (the
// analytics page's words chart, the Home page's week): how many there are,
// where each lies, its label, its value and its hint, and what a press of one
// does. The chart implements it; DayBarsAccessible reads it at each call.

#include <QAccessible>
#include <QRect>
#include <QString>

class DayBarsSource {
public:
    virtual ~DayBarsSource() = default;
    // The chart's own role (a chart, a group …).
    virtual QAccessible::Role accessibleChartRole() const { return QAccessible::Client; }
    virtual int accessibleBarCount() const = 0;
    // The bar's rectangle in the widget's coordinates.
    virtual QRect accessibleBarRect(int index) const = 0;
    virtual QString accessibleBarName(int index) const = 0;
    virtual QString accessibleBarValue(int index) const = 0;
    virtual QString accessibleBarHint(int) const { return {}; }
    // Whether a bar can be pressed, and the press.
    virtual bool accessibleBarsPress() const { return false; }
    virtual void pressAccessibleBar(int) {}
};
