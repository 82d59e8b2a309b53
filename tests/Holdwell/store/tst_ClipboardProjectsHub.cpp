// The projects hub between the package's views and the host: availability
// asks for the list once, the list's upsert, save states, and creating a
// project through the host.

#include "Holdwell/store/ClipboardProjectsHub.h"

#include "support/TestRunner.h"

#include <QJsonDocument>
#include <QTest>
#include <cmath>

namespace {
ClipboardProject projectOf(const QString &id, const QString &name)
{
    return ClipboardProject{id, name, std::nullopt, 0};
}
// Runs the hub's creation to its end: the project, or none when it threw
// the hub's own error.
std::optional<ClipboardProject> created(ClipboardProjectsHub &hub, const QString &name)
{
    bool done = false;
    std::optional<ClipboardProject> result;
    auto run = [](QCoro::Task<ClipboardProject> task, bool *finished,
                  std::optional<ClipboardProject> *out) -> QCoro::Task<void> {
        try {
            *out = co_await std::move(task);
        } catch (const ClipboardProjectsError &) {}
        *finished = true;
    };
    QCoro::Task<void> running = run(hub.createProject(name), &done, &result);
    if (!QTest::qWaitFor([&done] { return done; }, 5000))
        qFatal("the creation did not finish");
    return result;
}
} // namespace

class ClipboardProjectsHubTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void availabilityAsksForTheListOnce()
    {
        ClipboardProjectsHub hub;
        hub.setAvailable(true); // no host yet: only the flag
        QVERIFY(hub.isAvailable());
        hub.setAvailable(false);
        int refreshes = 0;
        hub.bind({[&refreshes] { ++refreshes; }, {}, {}});
        hub.setAvailable(true);
        hub.setAvailable(true);
        QCOMPARE(refreshes, 1);
        hub.setAvailable(false);
        QCOMPARE(refreshes, 1);
    }

    void upsertKeepsPlaceOrGoesFirst()
    {
        ClipboardProjectsHub hub;
        hub.setProjects({projectOf("a", "A"), projectOf("b", "B"), projectOf("b", "B again")});
        hub.upsertProject(projectOf("b", "Renamed"));
        hub.upsertProject(projectOf("c", "New"));
        QList<QString> names;
        for (const ClipboardProject &p : hub.projects())
            names << p.name;
        QCOMPARE(names, (QList<QString>{"New", "A", "Renamed", "B again"}));
    }

    void saveStates()
    {
        ClipboardProjectsHub hub;
        const ClipboardItem item = ClipboardItem::image("png", QDateTime::currentDateTimeUtc());
        hub.save(item, projectOf("a", "A")); // no host: nothing written
        QCOMPARE(hub.saveState(item.id), ClipboardSaveState::idle());
        QList<QString> uploaded;
        hub.bind({{}, {}, [&](const ClipboardItem &i, const ClipboardProject &p) {
                      uploaded << i.idString() + "→" + p.id;
                  }});
        hub.save(item, projectOf("a", "A"));
        QCOMPARE(hub.saveState(item.id), ClipboardSaveState::uploading(0));
        QCOMPARE(uploaded, QList<QString>{item.idString() + "→a"});
        hub.setSaveState(ClipboardSaveState::uploading(0.5), item.id);
        QVERIFY(hub.saveState(item.id) == ClipboardSaveState::uploading(0.5));
        QVERIFY(!(hub.saveState(item.id) == ClipboardSaveState::uploading(0.6)));
        QVERIFY(!(ClipboardSaveState::uploading(std::nan("")) == ClipboardSaveState::uploading(std::nan(""))));
        QVERIFY(!(ClipboardSaveState::failed("a") == ClipboardSaveState::failed("b")));
        hub.clearSaveState(item.id);
        QCOMPARE(hub.saveState(item.id), ClipboardSaveState::idle());
    }

    void createProjectThroughTheHost()
    {
        ClipboardProjectsHub hub;
        QString asked;
        QCOMPARE(created(hub, QStringLiteral("Clips")), std::nullopt); // no host
        hub.bind({{},
                  [&asked](QString name) -> QCoro::Task<ClipboardProject> {
                      asked = name;
                      co_return ClipboardProject{QStringLiteral("p1"), name, QStringLiteral("#ff0000"), 0};
                  },
                  {}});
        QCOMPARE(created(hub, QStringLiteral("   ")), std::nullopt);
        QVERIFY(asked.isEmpty());
        const auto made = created(hub, QStringLiteral("  Clips \n"));
        QVERIFY(made);
        QCOMPARE(asked, QStringLiteral("Clips"));
        QCOMPARE(hub.projects(), QList<ClipboardProject>{*made});
        QCOMPARE(ClipboardProjectsError::description(), QStringLiteral("Projects aren\u2019t available right now."));
    }

    void projectJson()
    {
        const auto read = [](const char *json) {
            return ClipboardProject::fromJson(QJsonDocument::fromJson(json).object());
        };
        const auto noColour = read(R"({"id":"a","name":"A","assetCount":3})");
        QVERIFY(noColour);
        QCOMPARE(noColour->color, std::nullopt);
        QVERIFY(!read(R"({"id":"a","name":"A"})"));
        QVERIFY(!read(R"({"id":"a","name":"A","assetCount":"3"})"));
        QVERIFY(!noColour->toJson().contains("color"));
        QCOMPARE(ClipboardProject::fromJson(noColour->toJson()), noColour);
    }
};

VANTORIX_TEST(ClipboardProjectsHubTest)
#include "tst_ClipboardProjectsHub.moc"
