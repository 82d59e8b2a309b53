// The hover inspector's value texts: whole numbers at the edges of the
// 64-bit range and for values that are no number, every kind of attribute
// value, and the modifiers held by their Linux names.

#include "screencontext/InspectorValueText.h"

#include "support/TestRunner.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {
AccessibleValue valueOf(AccessibleValue::Kind kind, QRectF rect = {}, QString text = {})
{
    AccessibleValue v;
    v.kind = kind;
    v.rect = rect;
    v.text = std::move(text);
    return v;
}
} // namespace

class InspectorValueTextTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wholeNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("cut toward zero") << 120.9 << "120";
        QTest::newRow("negative cut toward zero") << -0.5 << "0";
        QTest::newRow("negative whole") << -10.7 << "-10";
        QTest::newRow("not a number") << std::nan("") << "—";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "—";
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << "—";
        QTest::newRow("beyond the range") << 1e300 << "9223372036854775807";
        QTest::newRow("below the range") << -1e300 << "-9223372036854775808";
        QTest::newRow("2^63 exactly") << 9223372036854775808.0 << "9223372036854775807";
        QTest::newRow("-2^63 exactly") << -9223372036854775808.0 << "-9223372036854775808";
    }
    void wholeNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(inspectortext::wholeNumber(value), text);
    }

    void describeAXValue_data()
    {
        using K = AccessibleValue::Kind;
        QTest::addColumn<AccessibleValue>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << valueOf(K::Text, {}, QStringLiteral("Save")) << "Save";
        AccessibleValue yes = valueOf(K::Boolean);
        yes.boolean = true;
        QTest::newRow("boolean") << yes << "true";
        QTest::newRow("false") << valueOf(K::Boolean) << "false";
        AccessibleValue number = valueOf(K::Number);
        number.number = 0.25;
        QTest::newRow("number") << number << "0.25";
        QTest::newRow("point cut toward zero") << valueOf(K::Point, QRectF(-0.5, 10.7, 0, 0)) << "(0, 10)";
        QTest::newRow("size") << valueOf(K::Size, QRectF(0, 0, 120.9, 30.2)) << "120×30";
        QTest::newRow("size not finite") << valueOf(K::Size, QRectF(0, 0, std::nan(""), 3)) << "—×3";
        QTest::newRow("rectangle standardised") << valueOf(K::Rect, QRectF(110, 20, -100, 40)) << "(10, 20) 100×40";
        AccessibleValue range = valueOf(K::Range);
        range.location = 3;
        range.length = 7;
        QTest::newRow("range") << range << "{loc:3, len:7}";
        QTest::newRow("error") << valueOf(K::Error) << "<AXError>";
        QTest::newRow("illegal") << valueOf(K::Illegal) << "<illegal>";
        QTest::newRow("other value") << valueOf(K::OtherValue) << "<AXValue>";
        for (int count : {0, 1, 3}) {
            AccessibleValue list = valueOf(K::List);
            list.count = count;
            QTest::addRow("list of %d", count)
                << list << (count == 1 ? QStringLiteral("[1 item]") : QStringLiteral("[%1 items]").arg(count));
        }
        QTest::newRow("address") << valueOf(K::Url, {}, QStringLiteral("https://a.example/x?q"))
                                 << "https://a.example/x?q";
        QTest::newRow("address without text") << valueOf(K::Url) << "<url>";
        QTest::newRow("element") << valueOf(K::Element, {}, QStringLiteral("AXGroup")) << "<AXUIElement: AXGroup>";
        QTest::newRow("element without role") << valueOf(K::Element) << "<AXUIElement: ?>";
    }
    void describeAXValue()
    {
        QFETCH(AccessibleValue, value);
        QFETCH(QString, text);
        QCOMPARE(inspectortext::describeAXValue(value), text);
    }

    void modifierGlyphs_data()
    {
        QTest::addColumn<quint32>("modifiers");
        QTest::addColumn<QString>("text");
        using M = MonitoredEvent;
        QTest::newRow("none") << quint32(0) << "none";
        QTest::newRow("shift with caps lock on") << quint32(M::Shift | M::CapsLock) << "Caps Lock+Shift";
        QTest::newRow("shift with super") << quint32(M::Super | M::Shift) << "Shift+Super";
        QTest::newRow("all, in order") << quint32(M::Super | M::Alt | M::Control | M::Shift | M::CapsLock)
                                       << "Caps Lock+Shift+Ctrl+Alt+Super";
        QTest::newRow("other bits ignored") << quint32(1u << 20) << "none";
    }
    void modifierGlyphs()
    {
        QFETCH(quint32, modifiers);
        QFETCH(QString, text);
        QCOMPARE(inspectortext::modifierGlyphs(modifiers), text);
    }
};

VANTORIX_TEST(InspectorValueTextTest)
#include "tst_InspectorValueText.moc"
