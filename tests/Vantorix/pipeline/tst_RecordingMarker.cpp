// The recording switch a model writes into a chat answer is taken out of
// the text the user gets, wherever in the answer it stands.

#include "pipeline/RecordingMarker.h"

#include "support/TestRunner.h"

#include <QTest>

class RecordingMarkerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markerLeavesTheAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << QStringLiteral("Your week looks calm.") << QStringLiteral("Your week looks calm.");
        QTest::newRow("after the words") << QStringLiteral(
            "Recording now. __RECORDING_MODE_ACTIVATE__:rec-1:standard:Standup:")
                                         << QStringLiteral("Recording now.");
        QTest::newRow("own last line") << QStringLiteral(
            "Recording now.\n\n__RECORDING_MODE_ACTIVATE__:rec-1:standard:Standup:x")
                                       << QStringLiteral("Recording now.");
        QTest::newRow("line in between") << QStringLiteral(
            "First.\n__RECORDING_MODE_ACTIVATE__:rec-1:high:Review:\nThen this.")
                                         << QStringLiteral("First.\nThen this.");
        QTest::newRow("too few fields still hidden")
            << QStringLiteral("Okay __RECORDING_MODE_ACTIVATE__:rec-1") << QStringLiteral("Okay");
        QTest::newRow("only the marker") << QStringLiteral("__RECORDING_MODE_ACTIVATE__:rec-1:standard:Notes:")
                                         << QString();
        QTest::newRow("two markers") << QStringLiteral(
            "A __RECORDING_MODE_ACTIVATE__:a:b:c:\nB __RECORDING_MODE_ACTIVATE__:d:e:f:")
                                     << QStringLiteral("A\nB");
        QTest::newRow("a word that merely looks like it")
            << QStringLiteral("RECORDING_MODE is a setting.") << QStringLiteral("RECORDING_MODE is a setting.");
    }
    void markerLeavesTheAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        QCOMPARE(recordingmarker::withoutMarker(answer), shown);
    }
};

VANTORIX_TEST(RecordingMarkerTest)
#include "tst_RecordingMarker.moc"
