#pragma once
// An application's icon as a picture, for a surface that draws images (a
// notification card): the first of the names the application goes by (its
// desktop id, its program's file name, its display name) that the desktop
// entries' index knows gives the icon, drawn from its image file or the icon
// theme. Asked before the index is there, the answer waits for it.

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QStringList>

#include <functional>
#include <vector>

class AppIconLookup;

class ApplicationIconImage : public QObject {
    Q_OBJECT
public:
    explicit ApplicationIconImage(AppIconLookup &lookup, QObject *parent = nullptr);

    // Calls `done` with the icon drawn `pixels` square (null when none of the
    // names has one): at once when the index is there, else when it is.
    void imageFor(const QStringList &names, int pixels, std::function<void(QImage)> done);
    // The icon of the first of the names that has one; null when none has
    // one or the index is not there yet.
    QIcon iconFor(const QStringList &names);

    // The icon an index answer stands for: the image file when the answer is
    // a path that exists, else the theme's icon of that name; null when neither.
    static QIcon iconOf(const QString &found);

private:
    struct Waiting {
        QStringList names;
        int pixels = 0;
        std::function<void(QImage)> done;
    };
    void answerWaiting();

    AppIconLookup &m_lookup;
    std::vector<Waiting> m_waiting;
};
