#pragma once
// What assistive technology sees of the painted "Audio Quality" section: a
// group named "Audio quality" whose description is the section's
// explanation, holding one radio button per preset card
// (AudioQualityRowAccessible), in the cards' order.

#include <QAccessibleWidget>
#include <QList>

class AudioQualitySettingsSection;

class AudioQualitySectionAccessible : public QAccessibleWidget {
public:
    explicit AudioQualitySectionAccessible(AudioQualitySettingsSection *section);
    ~AudioQualitySectionAccessible() override;

    // Makes the sections' interfaces from now on (once per process; any later
    // call does nothing).
    static void installFactory();

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    QList<QAccessible::Id> m_rows;
};
