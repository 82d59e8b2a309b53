#pragma once
// One row of the voice shortcuts list (or the agent's row): the symbol, the
// styled title, an optional note (a warning carries the amber triangle), the
// edit and delete buttons while the pointer is over it, and the amber
// highlight while the page points at it.

#include "shortcuts/ShortcutTitle.h"

#include <QWidget>
#include <optional>

class QHBoxLayout;
class QLabel;

class ShortcutRow : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString symbol;
        ShortcutTitle title;
        std::optional<QString> note;
        bool noteIsWarning = false;
        bool isFlashed = false;
    };
    explicit ShortcutRow(Fields fields, QWidget *parent = nullptr);

    // The title as rich text for a label (the runs' sizes, weights and colours).
    static QString richTitle(const ShortcutTitle &title, const QPalette &palette);
    // The title cut to `width` pixels with "…" after its last run that fits
    // (the runs drawn over `font`, each at its own size and weight).
    static ShortcutTitle elidedTitle(const ShortcutTitle &title, const QFont &font, int width);
    QLabel *titleLabel() const { return m_title; }
    // The symbol drawn ("bolt" for a name the window has no symbol of).
    static QString drawnSymbol(const QString &symbol);
    bool isHovered() const { return m_hovered; }
    // Trailing controls shown only under the pointer (the edit and delete buttons).
    void addHoverControl(QWidget *control);
    // Trailing controls always shown.
    void addTrailing(QWidget *control);
    void setTitle(const ShortcutTitle &title);

Q_SIGNALS:
    void editRequested();
    void deleteRequested();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTitle();

    Fields m_fields;
    bool m_hovered = false;
    QLabel *m_title = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QList<QWidget *> m_hoverControls;
};
