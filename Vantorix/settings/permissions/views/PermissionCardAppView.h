#pragma once
// One permission card: symbol, title, description, a status dot with its
// text, and one button: "Enable" while the status is "Not Granted", else
// "Open Settings".

#include <QColor>
#include <QWidget>
#include <functional>

class QPushButton;

class PermissionCardAppView : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString icon;
        QString title;
        QString description;
        QString status;
        QColor statusColor;
        std::function<void()> onEnable;
        std::function<void()> onOpenSettings;
    };
    explicit PermissionCardAppView(Fields fields, QWidget *parent = nullptr);
    QPushButton *button() const { return m_button; }
    const Fields &fields() const { return m_fields; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Fields m_fields;
    QPushButton *m_button = nullptr;
    bool m_hovered = false;
};
