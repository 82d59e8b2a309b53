#pragma once
// Compares a rendered surface with its reference PNG, with a tolerance for
// anti-aliasing and font hinting. VANTORIX_WRITE_REFERENCES=1 writes the
// rendered images as the new references (to be looked at before they are
// committed); every run also leaves them in the build folder.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <cstdlib>

namespace referenceimages {

inline QString folder()
{
    return qEnvironmentVariable("VANTORIX_SOURCE_DIR") + QStringLiteral("/tests/Vantorix/floatingbar/views/reference");
}

// Flattens onto a mid grey, so transparency counts as a colour.
inline QImage flatten(const QImage &image)
{
    QImage out(image.size(), QImage::Format_RGB32);
    out.fill(QColor(96, 96, 96));
    QPainter p(&out);
    p.drawImage(0, 0, image);
    return out;
}

struct Difference {
    double mean = 0; // mean absolute channel difference, 0…255
    double badShare = 0; // share of pixels with a channel off by more than 40
    bool sizeDiffers = false;
};

inline Difference compare(const QImage &a, const QImage &b)
{
    Difference d;
    if (a.size() != b.size()) {
        d.sizeDiffers = true;
        return d;
    }
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    qint64 bad = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            const int dr = std::abs(qRed(p[col]) - qRed(q[col])), dg = std::abs(qGreen(p[col]) - qGreen(q[col])),
                      db = std::abs(qBlue(p[col]) - qBlue(q[col]));
            sum += dr + dg + db;
            if (dr > 40 || dg > 40 || db > 40)
                ++bad;
        }
    }
    const double pixels = double(x.width()) * x.height();
    d.mean = sum / (pixels * 3);
    d.badShare = double(bad) / pixels;
    return d;
}

// Empty when the image matches its reference (in referenceFolder, by default
// the surfaces' own); otherwise what differs.
inline QString check(const QString &name, const QImage &rendered, const QString &referenceFolder = folder())
{
    const QImage flat = flatten(rendered);
    QDir().mkpath(QStringLiteral("rendered"));
    flat.save(QStringLiteral("rendered/%1.png").arg(name));
    const QString path = referenceFolder + QStringLiteral("/%1.png").arg(name);
    if (qEnvironmentVariable("VANTORIX_WRITE_REFERENCES") == QStringLiteral("1")) {
        QDir().mkpath(referenceFolder);
        flat.save(path);
        return {};
    }
    const QImage reference(path);
    if (reference.isNull())
        return QStringLiteral("no reference image %1").arg(path);
    const Difference d = compare(flat, reference);
    if (d.sizeDiffers)
        return QStringLiteral("size %1x%2, reference %3x%4")
            .arg(flat.width())
            .arg(flat.height())
            .arg(reference.width())
            .arg(reference.height());
    if (d.mean > 2.0 || d.badShare > 0.01)
        return QStringLiteral("differs from the reference: mean %1, %2 % of pixels far off")
            .arg(d.mean)
            .arg(d.badShare * 100);
    return {};
}

} // namespace referenceimages
