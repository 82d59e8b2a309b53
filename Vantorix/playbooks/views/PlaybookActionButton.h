#pragma once
// The playbooks page's rounded text button: a filled primary one and a quiet
// secondary one, with an optional symbol before the title, a fixed height
// and a width that follows the content.

#include <QAbstractButton>
#include <optional>

class PlaybookActionButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Primary, Secondary };
    PlaybookActionButton(const QString &title, std::optional<QString> systemName, Kind kind, int height,
                         QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isHovered() const { return m_hovered; }
    // The face's fill and the content's colour as painted now.
    QColor fillColour() const;
    QColor contentColour() const;
    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont titleFont() const;

    std::optional<QString> m_systemName;
    Kind m_kind;
    int m_height;
    bool m_hovered = false;
};
