#pragma once
// The model slider at the top of the popover's quick settings: three tiers,
// "Fast", "Balanced" and "Smart", each one transcription model (a selection
// that is none of them shows on "Balanced"). A drag snaps towards the nearest
// stop, a click on a label or an arrow key selects; every selection is
// recorded as the user's own choice. The tooltips name the models.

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
    // The tooltip at that point: the model of the label under it, else the selected one's.
    QString toolTipAt(const QPointF &at) const;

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
    bool event(QEvent *) override;

private:
    double trackWidth() const;

    UserDefaults &m_defaults;
    QRectF labelRect(int index) const;
    QStringList codes() const;
    int count() const { return int(m_stops.size()); }
    // Where stop i sits on the track, 0…1.
    double stopPosition(int index) const;

    QList<QPair<QString, QString>> m_stops;
    QStringList m_names;

    QString m_selection;
    std::optional<double> m_dragPosition;
    bool m_keyboardAdjusting = false;
    bool m_pressOnTrack = false;
};
