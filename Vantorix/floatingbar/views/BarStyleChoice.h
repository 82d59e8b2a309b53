#pragma once
// The floating bar's three designs as one row of tiles, "Floating", "Island"
// and "Glow", over the stored placement: a click stores its design and
// reports it; the tray's quick settings and the settings page show the same row.

#include <QList>
#include <QWidget>

class QPushButton;
class UserDefaults;

class BarStyleChoice : public QWidget {
    Q_OBJECT
public:
    explicit BarStyleChoice(UserDefaults &defaults, QWidget *parent = nullptr);

    // One tile per design, in order: "bottom", "notch", "glow".
    QList<QPushButton *> choices() const { return m_choices; }
    static QStringList placements();
    // Re-reads the stored placement.
    void refresh();

Q_SIGNALS:
    // After the design was stored (also when it was already the stored one).
    void placementChosen(const QString &placement);

private:
    UserDefaults &m_defaults;
    QList<QPushButton *> m_choices;
};
