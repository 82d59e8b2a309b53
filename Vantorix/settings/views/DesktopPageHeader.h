#pragma once
// The title row of the desktop window's pages: a large title, an optional
// subtitle under it, an optional back chevron before the title, and the
// caller's controls at the trailing edge, bottom-aligned with the title block.

#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;

// The back button the header builds for a back action: "chevron.left" in a
// 22 by 30 frame, secondary colour, primary while hovered.
class PageBackChevron : public QToolButton {
    Q_OBJECT
public:
    PageBackChevron(std::optional<QString> destination, std::function<void()> action, QWidget *parent = nullptr);
    // "Back to " and the destination when there is one (even an empty one), else "Back".
    static QString helpText(const std::optional<QString> &destination);
    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_hovered = false;
};

class DesktopPageHeader : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString title;
        QString subtitle;
        std::optional<QString> backLabel;
        std::function<void()> backAction;
        QWidget *trailing = nullptr; // taken over
    };
    explicit DesktopPageHeader(Fields fields, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    PageBackChevron *chevron() const { return m_chevron; }
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    QLabel *m_title;
    QLabel *m_subtitle = nullptr;
    PageBackChevron *m_chevron = nullptr;
};
