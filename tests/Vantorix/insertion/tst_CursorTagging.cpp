#include "support/TestRunner.h"

#include "insertion/CursorTagging.h"

#include <QTest>

using namespace cursortagging;

namespace {
QStringList describe(const QList<Segment> &segments)
{
    QStringList out;
    for (const Segment &s : segments)
        out << (s.isFileTag ? QStringLiteral("file:") : QStringLiteral("plain:")) + s.text;
    return out;
}
} // namespace

class CursorTaggingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editorByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editor");
        QTest::newRow("exact") << "Cursor" << true;
        QTest::newRow("any case, inside") << "MyCURSORapp" << true;
        QTest::newRow("other") << "Notes" << false;
        QTest::newRow("empty") << "" << false;
    }
    void editorByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, editor);
        QCOMPARE(isEditor(name), editor);
        QVERIFY(!isEditor(std::nullopt));
    }

    // The text split into plain pieces and file names, framework names left alone.
    void segmentsOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<int>("skipped");
        QTest::newRow("name in the middle")
            << "open notes.md now" << QStringList{"plain:open ", "file:notes.md", "plain: now"} << 0;
        QTest::newRow("starts and ends with names, one blank between")
            << "src/App.tsx main.cpp" << QStringList{"file:src/App.tsx", "plain: ", "file:main.cpp"} << 0;
        QTest::newRow("framework name only") << "use react.js here" << QStringList() << 1;
        QTest::newRow("framework and a file, any case")
            << "Next.js reads config.JSON." << QStringList{"plain:Next.js reads ", "file:config.JSON", "plain:."} << 1;
        QTest::newRow("no extension") << "open the readme" << QStringList() << 0;
        QTest::newRow("accented name") << "see café.py" << QStringList{"plain:see ", "file:café.py"} << 0;
        QTest::newRow("name in capitals") << "README.MD" << QStringList{"file:README.MD"} << 0;
        QTest::newRow("extension outside the list") << "send report.pdf" << QStringList() << 0;
        QTest::newRow("path with a full stop after it")
            << "see src/app/main.ts." << QStringList{"plain:see ", "file:src/app/main.ts", "plain:."} << 0;
        QTest::newRow("two framework names") << "Next.js and node.js" << QStringList() << 2;
        QTest::newRow("longer extension of a shorter one")
            << "open App.tsx" << QStringList{"plain:open ", "file:App.tsx"} << 0;
    }
    void segmentsOfText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, segments);
        QFETCH(int, skipped);
        const Detection d = detect(text);
        QCOMPARE(d.skipped, skipped);
        if (segments.isEmpty()) {
            QVERIFY(d.kept.isEmpty());
            return;
        }
        QCOMPARE(describe(cursortagging::segments(text, d.kept)), segments);
    }

    // The fixed schedule: "open notes.md now" pastes at 0.25 s, types "@" at
    // 0.45 s and the name at 1.05 s, Tab at 2.07 s, pastes at 2.37 s,
    // finishes at 2.62 s and presses Return at 2.82 s.
    void scheduleOfARun()
    {
        const QString text = QStringLiteral("open notes.md now");
        const QList<Segment> s = segments(text, detect(text).kept);
        using K = Step::Kind;
        const QList<Step> expected = {{250, K::Paste, 0},   {450, K::AtSign, 1}, {1050, K::FileName, 1},
                                      {2070, K::Tab, 1},    {2370, K::Paste, 2}, {2620, K::Finish, -1},
                                      {2820, K::Return, -1}};
        QCOMPARE(schedule(s, true), expected);
        QCOMPARE(schedule(s, false), expected.mid(0, 6));
    }
};

VANTORIX_TEST(CursorTaggingTest)
#include "tst_CursorTagging.moc"
