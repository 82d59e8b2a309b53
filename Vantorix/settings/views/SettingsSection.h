#pragma once
// A titled section of the settings page: the title, and below it any content.

#include <QWidget>

class QLabel;
class QVBoxLayout;

class SettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit SettingsSection(const QString &title, QWidget *parent = nullptr);

    QString title() const;
    // The section takes the content over; a new content replaces the old one.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

private:
    QLabel *m_title;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};
