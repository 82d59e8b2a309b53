// The symbols of the sidebar, the quick row, the profile menu and the
// settings page's pane rows: every one
// the window draws is one of the program's own icons, shipped and compiled in,
// drawn in the colour asked whatever icon theme the desktop has; the rows
// and the menu show them.

#include "desktop/AppTab.h"
#include "desktop/DesktopShellModel.h"
#include "settings/components/views/DesktopSymbol.h"
#include "desktop/views/ProfileMenu.h"
#include "desktop/views/SidebarPageRow.h"
#include "desktop/views/SidebarView.h"
#include "settings/SettingsPane.h"
#include "support/ReferenceImages.h"
#include "support/TestRunner.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

// The symbols the window draws beside the pages' own.
const QStringList kRowSymbols{"ellipsis",
                              "chevron.down",
                              "chevron.up",
                              "plus",
                              "person.badge.plus",
                              "brain.head.profile",
                              "keyboard",
                              "person.crop.circle",
                              "creditcard",
                              "gearshape",
                              "rectangle.portrait.and.arrow.right",
                              "checkmark.circle.fill"};

QStringList windowSymbols()
{
    QStringList all = kRowSymbols;
    for (AppTab tab : apptab::allCases())
        all << apptab::icon(tab) << apptab::selectedIcon(tab);
    for (SettingsPane pane : settingspane::all())
        all << settingspane::listSymbol(pane);
    all.removeDuplicates();
    return all;
}

// Pixels of the picture near the colour and mostly opaque.
int inkOf(const QImage &image, QColor colour)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            count += c.alpha() > 200 && testsupport::isNearColour(c, colour, 40) ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class DesktopSymbolsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everySymbolIsShippedAndDrawsInItsColour()
    {
        // No theme of the desktop may lend or hide them.
        const QString theme = QIcon::themeName();
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        const auto restore = qScopeGuard([theme] { QIcon::setThemeName(theme); });
        const QString shipped = qEnvironmentVariable("VANTORIX_SOURCE_DIR")
            + QStringLiteral("/resources/icons/hicolor/scalable/apps/");
        const QStringList symbols = windowSymbols();
        QVERIFY(symbols.size() >= 30);
        QImage sheet(symbols.size() * 28, 28, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (qsizetype i = 0; i < symbols.size(); ++i) {
            const QString &symbol = symbols[i];
            QVERIFY2(desktopsymbol::symbols().contains(symbol), qPrintable(symbol));
            const QString name = desktopsymbol::iconName(symbol);
            QVERIFY2(QFile::exists(shipped + name + QStringLiteral(".svg")), qPrintable(symbol));
            const QImage image = desktopsymbol::image(symbol, Qt::red, 24, 1);
            QCOMPARE(image.size(), QSize(24, 24));
            // A glyph, not a blot: some of the square is ink, not all of it.
            const int ink = inkOf(image, Qt::red);
            QVERIFY2(ink > 24 && ink < 24 * 24 * 3 / 4,
                     qPrintable(symbol + QStringLiteral(": ") + QString::number(ink)));
            QCOMPARE(inkOf(image, Qt::black), 0);
            desktopsymbol::paint(p, QRectF(i * 28, 0, 28, 28), symbol, QColor(40, 40, 48), 20);
        }
        p.end();
        QCOMPARE(desktopsymbol::image(QStringLiteral("house"), Qt::red, 16, 2).size(), QSize(32, 32));
        QVERIFY(desktopsymbol::image(QStringLiteral("no.such.symbol"), Qt::red, 16, 1).isNull());
        QVERIFY(desktopsymbol::image(QStringLiteral("house"), Qt::red, 0, 1).isNull());
        // The sheet is kept beside the other renders for a person to look at.
        QDir dir(QCoreApplication::applicationDirPath());
        dir.mkpath(QStringLiteral("reference"));
        QVERIFY(sheet.save(dir.filePath(QStringLiteral("reference/symbols.png"))));
    }

    void sidebarRowsCarryTheirPagesSymbol()
    {
        ManualClock clock;
        UserDefaults defaults;
        NotificationCenter notifications;
        DesktopShellModel model{defaults, notifications, clock, DesktopShellModel::Roles{}};
        SidebarView::Deps d;
        d.model = &model;
        d.defaults = &defaults;
        d.userEmail = [] { return QStringLiteral("ada@x.org"); };
        SidebarView view(std::move(d));
        for (SidebarPageRow *row : view.pageRows()) {
            const std::optional<AppTab> tab = apptab::fromRawValue(row->objectName());
            QVERIFY(tab);
            QCOMPARE(row->symbol(), apptab::selectedIcon(*tab));
        }
        // The symbol's frame holds ink of the row's colour; a row without one
        // is blank there (both without a title, which would start there).
        SidebarPageRow with(QString(), QString(), nullptr, QStringLiteral("house.fill"));
        SidebarPageRow without{QString(), QString()};
        for (SidebarPageRow *row : {&with, &without}) {
            row->resize(228, 40);
            row->setSelected(true);
        }
        const QRect frame(16, 0, 24, 40);
        const QColor ink = with.palette().color(QPalette::WindowText);
        QVERIFY(inkOf(with.grab().toImage().copy(frame), ink) > 20);
        QCOMPARE(inkOf(without.grab().toImage().copy(frame), ink), 0);
    }

    void profileMenuRowsHaveSymbolsAndTheSelectedCheck()
    {
        ProfileMenu menu(QStringLiteral("ada@x.org"), QString(), true, ProfileMenu::Actions{});
        for (const char *title : {"Settings", "Edit Profile", "Billing", "Log Out"})
            QVERIFY2(!menu.row(QString::fromLatin1(title))->icon().isNull(), title);
        QVERIFY(menu.row(QStringLiteral("Settings"))->findChild<QWidget *>(QStringLiteral("checkmark")));
        QVERIFY(!menu.row(QStringLiteral("Billing"))->findChild<QWidget *>(QStringLiteral("checkmark")));
    }
};

VANTORIX_TEST(DesktopSymbolsTest)
#include "tst_DesktopSymbols.moc"
