#pragma once
// One bar of a DayBarsAccessible chart: named by its day, its text is its
// value, its description the hint, "Press" when the chart's bars press. It
// asks the chart at each call and is invalid once the chart has fewer bars.

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>

class DayBarsSource;

class DayBarAccessible : public QAccessibleInterface,
                         public QAccessibleActionInterface,
                         public QAccessibleTextInterface {
public:
    DayBarAccessible(QWidget *chart, DayBarsSource &source, int index);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // The value as read-only text.
    void selection(int, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint &) const override { return 0; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override;

private:
    QString value() const;

    QPointer<QWidget> m_chart;
    DayBarsSource &m_source;
    int m_index;
};
