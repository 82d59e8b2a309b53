#pragma once
// A titled section of the settings page: the title in upper case, and below
// it the content on the card surface.

#include <QWidget>

class QLabel;
class SettingsCard;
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
    QString m_titleText;
    QLabel *m_title;
    SettingsCard *m_card;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
};
