#pragma once
// A square icon for an application's or a site's name: the application's
// icon when its desktop entry has one, else the favicon of the site the name
// stands for (a light glyph inset on a black tile), else a rounded square of
// the name's stable colour with its initial ("?" for no name), which asks
// for the site's favicon when it is drawn. Redrawn when the icon index is
// ready and when the favicon arrives.

#include <QWidget>
#include <optional>

class AppIconLookup;
class SiteFavicon;

class AppNameIcon : public QWidget {
    Q_OBJECT
public:
    // favicons: none draws no site icons.
    AppNameIcon(std::optional<QString> name, double size, AppIconLookup &lookup, SiteFavicon *favicons = nullptr,
                QWidget *parent = nullptr);

    // Whether the application's own icon is drawn (else the placeholder).
    bool showsApplicationIcon() const;
    // Whether the site's favicon is drawn.
    bool showsFavicon() const;
    QSize sizeHint() const override { return {int(m_size), int(m_size)}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon applicationIcon() const;

    std::optional<QString> m_name;
    double m_size;
    AppIconLookup &m_lookup;
    SiteFavicon *m_favicons;
};
