#pragma once
// A chosen language as a capsule: its name and a small remove button
// ("Remove " and the name for screen readers).

#include <QWidget>

class QToolButton;

class LanguageChip : public QWidget {
    Q_OBJECT
public:
    explicit LanguageChip(const QString &name, QWidget *parent = nullptr);
    QString name() const { return m_name; }
    QToolButton *removeButton() const { return m_remove; }

Q_SIGNALS:
    void removeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QToolButton *m_remove;
};
