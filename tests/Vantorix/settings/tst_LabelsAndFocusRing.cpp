// The shared one-line label that cuts its text with "…" to the room its
// layout gives, and the keyboard's focus ring: drawn on the control Tab
// reached (by the control itself or by the window's overlay), never after a
// click.

#include "settings/views/ElidedLabel.h"
#include "settings/views/FocusRingOverlay.h"
#include "settings/views/FocusRingPaint.h"
#include "settings/views/SettingsSwitch.h"
#include "support/TestRunner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Pixels of `image` in the band `inset` wide along the inside of `area`
// that are drawn in (nearly) `colour`.
int ringPixels(const QImage &image, const QRect &area, const QColor &colour, int inset = 3)
{
    int count = 0;
    const QRect inner = area.adjusted(inset, inset, -inset, -inset);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (inner.contains(x, y) || !image.rect().contains(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 60)
                ++count;
        }
    return count;
}

// A window with a field, then the control under test, then a button after it.
struct RingRig {
    QWidget window;
    QLineEdit *field = nullptr;
    QWidget *control = nullptr;
    QPushButton *after = nullptr;
    explicit RingRig(QWidget *tested)
    {
        // Made in the order Tab goes.
        field = new QLineEdit(&window);
        control = tested;
        tested->setParent(&window);
        after = new QPushButton(QStringLiteral("After"), &window);
        auto *column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(tested, 0, Qt::AlignLeft);
        column->addWidget(after);
        // The window's own background, the colour the accent is told apart from.
        window.setAutoFillBackground(true);
        new FocusRingOverlay(&window);
        window.resize(240, 160);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    int ring()
    {
        const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        return ringPixels(shot, control->geometry(), focusring::colour(control));
    }
};

} // namespace

class LabelsAndFocusRingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The label keeps its whole text and draws what fits: whole when there
    // is room, else the beginning and "…"; a cut label's tooltip is the
    // whole text as plain text; its layout never has to give it the text's width.
    void labelCutsToItsRoom_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("fits") << QStringLiteral("Ada") << 200 << false;
        QTest::newRow("too long") << QStringLiteral("Maximiliana Constantinopoulou-Wetherington") << 120 << true;
        QTest::newRow("markup stays text") << QStringLiteral("<b>bold</b> & <i>more and more words</i>") << 90 << true;
        QTest::newRow("line break in outside text") << QStringLiteral("first line\nsecond line of it") << 400 << false;
    }
    void labelCutsToItsRoom()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, cut);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = new ElidedLabel(text, &window);
        row->addWidget(label);
        window.resize(width, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(label->text(), text);
        QVERIFY(label->minimumSizeHint().width() < 30);
        QCOMPARE(label->width(), width);
        const QString shown = label->shownText();
        QCOMPARE(label->isElided(), cut);
        QVERIFY(!shown.contains(QLatin1Char('\n')));
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        if (cut) {
            QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
            QVERIFY(text.startsWith(shown.chopped(1)));
            // The tooltip reads the whole text, as written, whatever Qt takes it for.
            const QString tip = label->shownToolTip();
            QTextDocument shownTip;
            if (Qt::mightBeRichText(tip))
                shownTip.setHtml(tip);
            else
                shownTip.setPlainText(tip);
            QCOMPARE(shownTip.toPlainText(), text);
        } else {
            QCOMPARE(shown, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            QVERIFY(label->shownToolTip().isEmpty());
        }
    }

    // Tab shows the ring on the control it reaches, whether the control draws
    // it (the switch) or the window's overlay does (a push button); a click
    // shows none.
    void ringFollowsTheKeyboard_data()
    {
        QTest::addColumn<bool>("switchControl");
        QTest::newRow("switch, drawn by itself") << true;
        QTest::newRow("push button, drawn by the overlay") << false;
    }
    void ringFollowsTheKeyboard()
    {
        QFETCH(bool, switchControl);
        QWidget *tested = switchControl ? static_cast<QWidget *>(new SettingsSwitch)
                                        : new QPushButton(QStringLiteral("Press me"));
        if (!switchControl)
            tested->setFocusPolicy(Qt::StrongFocus);
        RingRig rig(tested);
        QVERIFY(QTest::qWaitForWindowActive(&rig.window));
        rig.field->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(rig.field->hasFocus());
        const int before = rig.ring();

        QTest::keyClick(rig.field, Qt::Key_Tab);
        QTRY_VERIFY(tested->hasFocus());
        QVERIFY(focusring::shows(tested));
        const int shown = rig.ring();
        // At least the ring's two sides along the control's height.
        QVERIFY2(shown > before + 2 * tested->height(),
                 qPrintable(QStringLiteral("%1 ring pixels, %2 before").arg(shown).arg(before)));

        // Onwards to the next control: the ring goes with the focus.
        QTest::keyClick(tested, Qt::Key_Tab);
        QTRY_VERIFY(rig.after->hasFocus());
        QVERIFY2(rig.ring() <= before + 2, qPrintable(QString::number(rig.ring())));

        // A click gives the focus but no ring.
        QTest::mouseClick(tested, Qt::LeftButton, {}, QPoint(4, tested->height() / 2));
        if (!tested->hasFocus())
            tested->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(tested->hasFocus());
        QVERIFY(!focusring::shows(tested));
        QVERIFY2(rig.ring() <= before + 2, qPrintable(QString::number(rig.ring())));
    }
};

VANTORIX_TEST(LabelsAndFocusRingTest)
#include "tst_LabelsAndFocusRing.moc"
