#pragma once
// The model slider at the top of the popover's quick settings, over the
// same stops as the status menu's slider and the settings page's picker (the
// catalogue's, else the built-in ones), taken once when it is made. A drag
// snaps towards the nearest stop, a click on a label or an arrow key selects;
// every selection is recorded as the user's own choice.

#include <QPair>
#include <QWidget>
#include <optional>

class UserDefaults;

class ModelTierPicker : public QWidget {
    Q_OBJECT
public:
    // Each choice is recorded in `defaults`.
    explicit ModelTierPicker(UserDefaults &defaults, QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    void setSelection(const QString &code);
    int selectedIndex() const;
    double position() const;
    std::optional<double> dragPosition() const { return m_dragPosition; }
    bool keyboardAdjusting() const { return m_keyboardAdjusting; }
    void select(int index);
    // The stops as (label, code), in order.
    const QList<QPair<QString, QString>> &stops() const { return m_stops; }

    QSize sizeHint() const override { return {300, 65}; }

Q_SIGNALS:
    // A stop was selected (also the one already selected): the chosen code,
    // for the view model's selectedModel.
    void tierSelected(const QString &code);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    double trackWidth() const;

    UserDefaults &m_defaults;
    QRectF labelRect(int index) const;
    QStringList codes() const;
    int count() const { return int(m_stops.size()); }
    // Where stop i sits on the track, 0…1.
    double stopPosition(int index) const;

    QList<QPair<QString, QString>> m_stops;

    QString m_selection;
    std::optional<double> m_dragPosition;
    bool m_keyboardAdjusting = false;
    bool m_pressOnTrack = false;
};
