#pragma once
// The three-stop model slider at the top of the popover's quick settings:
// "Fast", "Balanced", "Smart". A drag snaps towards the nearest stop, a click
// on a label or an arrow key selects; every selection is recorded as the
// user's own choice.

#include <QWidget>
#include <optional>

class ModelTierPicker : public QWidget {
    Q_OBJECT
public:
    explicit ModelTierPicker(QWidget *parent = nullptr);

    QString selection() const { return m_selection; }
    void setSelection(const QString &code);
    int selectedIndex() const;
    double position() const;
    std::optional<double> dragPosition() const { return m_dragPosition; }
    bool keyboardAdjusting() const { return m_keyboardAdjusting; }
    void select(int index);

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
    QRectF labelRect(int index) const;

    QString m_selection;
    std::optional<double> m_dragPosition;
    bool m_keyboardAdjusting = false;
    bool m_pressOnTrack = false;
};
