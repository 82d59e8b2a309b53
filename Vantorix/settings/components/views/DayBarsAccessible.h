#pragma once
// A chart of painted day bars for screen readers: the widget's own element,
// whose children are its child widgets' elements and then one element per
// bar (DayBarAccessible) with its label, its value (its text) and its hint.
// A widget gets it by implementing DayBarsSource; the factory is installed
// once, before the first such widget names itself.

#include <QAccessibleWidget>
#include <QList>

class DayBarsSource;

class DayBarsAccessible : public QAccessibleWidget {
public:
    DayBarsAccessible(QWidget *widget, DayBarsSource &source, QAccessible::Role role);
    ~DayBarsAccessible() override;

    static void installFactory();
    // Tells screen readers that the widget's bars changed (their number or values).
    static void barsChanged(QWidget *widget);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    int widgetChildren() const;
    // The bars' elements, made as they are asked for and dropped when the
    // chart has fewer bars.
    QAccessibleInterface *bar(int index) const;
    void trim() const;

    DayBarsSource &m_source;
    mutable QList<QAccessible::Id> m_bars;
};
