// An employee's avatar offscreen: the fallback with initials until the
// picture arrives, two avatars sharing one download, and the status parts.

#include "chatviews/views/EmployeeAvatarView.h"

#include "chat/AvatarImageCache.h"

#include "support/TestRunner.h"

#include <QBuffer>
#include <QDir>
#include <QTest>

namespace {

QByteArray greenPng()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class EmployeeAvatarViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statusParts_data()
    {
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("dot");
        QTest::newRow("20 points") << 20.0 << 10.0;
        QTest::newRow("60 points") << 60.0 << 18.0;
    }
    void statusParts()
    {
        QFETCH(double, size);
        QFETCH(double, dot);
        QCOMPARE(avatarview::statusDotDiameter(size), dot);
        QVERIFY(!avatarview::statusDotColor(EmployeeStatus::Working));
        QVERIFY(avatarview::statusDotColor(EmployeeStatus::Idle));
        QVERIFY(avatarview::isBusy(EmployeeStatus::Listening));
        QVERIFY(!avatarview::isBusy(EmployeeStatus::NeedsHuman));
        QCOMPARE(avatarview::accentOf("nonsense"), QColor::fromRgbF(0.14f, 0.45f, 0.95f));
    }

    void twoAvatarsOneDownload()
    {
        QList<std::pair<QUrl, std::function<void(const QByteArray &)>>> fetches;
        AvatarImageCache cache([&](const QUrl &url, std::function<void(const QByteArray &)> done) {
            fetches.append({url, std::move(done)});
        });
        AIEmployee leo = AIEmployee::defaultRoster().at(2);
        leo.status = EmployeeStatus::Working;
        QWidget window;
        EmployeeAvatarView first(leo, 60, true, cache, "https://web.example", &window);
        EmployeeAvatarView second(leo, 60, true, cache, "https://web.example", &window);
        second.move(70, 0);
        window.resize(140, 70);
        window.show();
        QCOMPARE(fetches.size(), 1);
        QCOMPARE(fetches.first().first.toString(), QStringLiteral("https://web.example/api/avatar/leo.webp"));
        const QImage fallback = first.grab().toImage();
        QDir().mkpath(QDir::currentPath() + "/chat-renders");
        fallback.save(QDir::currentPath() + "/chat-renders/avatar-initials.png");
        QVERIFY(!first.showsPicture());
        fetches.first().second(greenPng());
        QVERIFY(first.showsPicture());
        QVERIFY(!second.showsPicture()); // served when next drawn
        const QImage picture = first.grab().toImage();
        picture.save(QDir::currentPath() + "/chat-renders/avatar-picture.png");
        QCOMPARE(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(Qt::green));
        EmployeeAvatarView third(leo, 60, false, cache, "https://web.example");
        QVERIFY(third.showsPicture());
        QCOMPARE(fetches.size(), 1);
    }
};

VANTORIX_TEST(EmployeeAvatarViewTest)
#include "tst_EmployeeAvatarView.moc"
