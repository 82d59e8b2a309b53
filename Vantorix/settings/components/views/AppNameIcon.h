#pragma once
// A square icon for an application's or a site's name: the application's
// icon when its desktop entry has one, else a rounded square of the name's
// stable colour with its initial ("?" for no name). Redrawn when the icon
// index is ready.

#include <QWidget>
#include <optional>

class AppIconLookup;

class AppNameIcon : public QWidget {
    Q_OBJECT
public:
    AppNameIcon(std::optional<QString> name, double size, AppIconLookup &lookup, QWidget *parent = nullptr);

    // Whether the application's own icon is drawn (else the placeholder).
    bool showsApplicationIcon() const;
    QSize sizeHint() const override { return {int(m_size), int(m_size)}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon applicationIcon() const;

    std::optional<QString> m_name;
    double m_size;
    AppIconLookup &m_lookup;
};
