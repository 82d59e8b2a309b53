#pragma once
// The "Audio Quality" section of the settings page: an explanation, one
// selectable card per preset and a note that the choice applies to the next
// recording. The model decides (audioquality::SettingsModel); this widget only
// lays out, paints and forwards clicks; assistive technology sees it
// through AudioQualitySectionAccessible.

#include "audio/AudioQualityPresets.h"

#include <QList>
#include <QRect>
#include <QWidget>

namespace audioquality {

// The size line of a row: "~531.2 KB / 17s".
QString sizeLine(AudioQualityPreset preset);

// Where everything goes for a section of the given width.
struct SectionLayout {
    QRect title;
    QRect explanation;
    QList<QRect> rows; // one per preset, in allCases() order
    QRect info;
    int height = 0;
};
SectionLayout layoutSection(int width);

} // namespace audioquality

class AudioQualitySettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit AudioQualitySettingsSection(UserDefaults &settings, QWidget *parent = nullptr);

    audioquality::SettingsModel &model() { return m_model; }
    QSize sizeHint() const override;
    // The row's action, as a click on its card.
    void selectRow(int index);
    // The preset card's place in the section, and whether it is the choice.
    QRect rowRect(int index) const;
    bool isRowSelected(int index) const;
    // The text under the section's title.
    static QString explanation();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    audioquality::SettingsModel m_model;
};
