// An application's icon as a picture for the notification cards: found by
// the first of its names the desktop entries know (desktop id, program file,
// display name), drawn from the entry's image file or the icon theme, and
// answered only once the entries are indexed.

#include "platform/memory/MemorySystemControl.h"
#include "settings/AppIconLookup.h"
#include "settings/components/views/ApplicationIconImage.h"
#include "support/TestRunner.h"

#include <QDir>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

bool writeSquare(const QString &path, QColor color, int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

// The icon's colour in its middle; none for no picture.
std::optional<QRgb> middleColor(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    return image.pixel(image.width() / 2, image.height() / 2) | 0xff000000u;
}

} // namespace

class ApplicationIconImageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeSquare(m_dir.filePath("zoom.png"), Qt::green, 64));
        QVERIFY(writeSquare(m_dir.filePath("browser.png"), Qt::blue, 64));
        // A theme of this test's own, found by the name an entry gives.
        QVERIFY(writeSquare(m_dir.filePath("icons/vantorixtest/48x48/apps/vantorixtest-teams.png"), Qt::red, 48));
        QFile index(m_dir.filePath("icons/vantorixtest/index.theme"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=vantorixtest\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
        index.close();
        m_themePaths = QIcon::themeSearchPaths();
        m_theme = QIcon::themeName();
        QIcon::setThemeSearchPaths({m_dir.filePath("icons")});
        QIcon::setThemeName(QStringLiteral("vantorixtest"));
    }
    void cleanupTestCase()
    {
        QIcon::setThemeSearchPaths(m_themePaths);
        QIcon::setThemeName(m_theme);
    }

    void firstKnownNameGivesTheIcon_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected"); // a colour name; empty: no picture
        QTest::newRow("call application by its program file")
            << QStringList{"us.zoom.xos", "zoom", "Zoom"} << "#00ff00";
        QTest::newRow("call application by its display name")
            << QStringList{"us.zoom.xos", "ZoomLauncher", "Zoom"} << "#00ff00";
        QTest::newRow("browser by its desktop id") << QStringList{"firefox-esr"} << "blue";
        QTest::newRow("theme icon") << QStringList{"com.microsoft.teams2", "teams-for-linux", "Teams"} << "red";
        QTest::newRow("image file gone: the next name") << QStringList{"gone-app", "zoom"} << "#00ff00";
        QTest::newRow("theme without that icon") << QStringList{"themeless"} << "";
        QTest::newRow("no entry") << QStringList{"us.zoom.xos", "pacat"} << "";
        QTest::newRow("no names") << QStringList{} << "";
    }
    void firstKnownNameGivesTheIcon()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        MemorySystemControl system;
        system.installed = entries();
        AppIconLookup lookup(system);
        ApplicationIconImage icons(lookup);
        std::optional<QImage> answer;
        icons.imageFor(names, 46, [&answer](QImage image) { answer = std::move(image); });
        // Nothing is answered before the entries are indexed.
        QVERIFY(!answer);
        QTRY_VERIFY(answer.has_value());
        if (expected.isEmpty()) {
            QVERIFY(answer->isNull());
            return;
        }
        QVERIFY(!answer->isNull());
        QVERIFY(answer->width() <= 46 && answer->height() <= 46);
        QVERIFY(answer->width() >= 40);
        QCOMPARE(middleColor(*answer), std::optional<QRgb>(QColor(expected).rgb()));
    }

    // Once the index is there the answer comes at once, and every request
    // made while it was being built is answered.
    void waitingRequestsAllAnswered()
    {
        MemorySystemControl system;
        system.installed = entries();
        AppIconLookup lookup(system);
        ApplicationIconImage icons(lookup);
        QList<std::optional<QRgb>> answers;
        icons.imageFor({"zoom"}, 46, [&answers](QImage image) { answers << middleColor(image); });
        icons.imageFor({"nothing"}, 46, [&answers](QImage image) { answers << middleColor(image); });
        QCOMPARE(answers.size(), 0);
        QSignalSpy ready(&lookup, &AppIconLookup::indexReady);
        QVERIFY(ready.wait());
        QCOMPARE(answers, (QList<std::optional<QRgb>>{QColor(Qt::green).rgb(), std::nullopt}));
        icons.imageFor({"firefox-esr"}, 46, [&answers](QImage image) { answers << middleColor(image); });
        QCOMPARE(answers.size(), 3);
        QCOMPARE(answers.last(), std::optional<QRgb>(QColor(Qt::blue).rgb()));
    }

    void iconOfAnIndexAnswer()
    {
        QVERIFY(ApplicationIconImage::iconOf(QString()).isNull());
        QVERIFY(ApplicationIconImage::iconOf(m_dir.filePath("missing.png")).isNull());
        QVERIFY(!ApplicationIconImage::iconOf(m_dir.filePath("zoom.png")).isNull());
        QVERIFY(!ApplicationIconImage::iconOf(QStringLiteral("vantorixtest-teams")).isNull());
        QVERIFY(ApplicationIconImage::iconOf(QStringLiteral("vantorixtest-nothing")).isNull());
    }

private:
    QList<DesktopEntryApplication> entries() const
    {
        return {
            {QStringLiteral("Zoom"), QStringLiteral("/usr/share/applications/Zoom.desktop"), m_dir.filePath("zoom.png"),
             QStringLiteral("Zoom.desktop")},
            {QStringLiteral("Firefox ESR"), QStringLiteral("/usr/share/applications/firefox-esr.desktop"),
             m_dir.filePath("browser.png"), QStringLiteral("firefox-esr.desktop")},
            {QStringLiteral("Teams for Linux"), QStringLiteral("/usr/share/applications/teams-for-linux.desktop"),
             QStringLiteral("vantorixtest-teams"), QStringLiteral("teams-for-linux.desktop")},
            {QStringLiteral("Gone App"), QStringLiteral("/usr/share/applications/gone-app.desktop"),
             m_dir.filePath("removed.png"), QStringLiteral("gone-app.desktop")},
            {QStringLiteral("Themeless"), QStringLiteral("/usr/share/applications/themeless.desktop"),
             QStringLiteral("vantorixtest-nothing"), QStringLiteral("themeless.desktop")},
        };
    }

    QTemporaryDir m_dir;
    QStringList m_themePaths;
    QString m_theme;
};

VANTORIX_TEST(ApplicationIconImageTest)
#include "tst_ApplicationIconImage.moc"
