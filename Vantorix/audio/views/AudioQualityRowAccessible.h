#pragma once
// What assistive technology sees of one preset card of the "Audio Quality"
// section: a radio button named after the preset ("Compact (16 kHz)" …),
// its description and size line as the description, checked while it is the
// stored choice, and a press that chooses it as a click on the card does.
// The section's accessible (AudioQualitySectionAccessible) owns it.

#include <QAccessibleInterface>
#include <QPointer>

class AudioQualitySettingsSection;

class AudioQualityRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AudioQualityRowAccessible(AudioQualitySettingsSection *section, int row);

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
    QAccessible::Role role() const override { return QAccessible::RadioButton; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<AudioQualitySettingsSection> m_section;
    int m_row;
};
