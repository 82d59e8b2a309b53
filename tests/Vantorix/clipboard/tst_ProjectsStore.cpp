// The projects store bound to the package's hub, against the stand-in's web
// origin: the upload's bytes, the queue, items that cannot be sent, failures
// the user reads, the encoded project id and the cache before the first
// refresh.

#include "clipboard/core/ProjectsStore.h"

#include "devservice/ClipboardStandIn.h"
#include "devservice/DevService.h"
#include "foundation/DetachedTask.h"
#include "foundation/FoundationSettings.h"

#include "platform/Clock.h"
#include "platform/UserDefaults.h"

#include "support/NotAFile.h"
#include "support/TestRunner.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QJsonObject projectDTO(const QString &id, const QString &name, int assets = 0)
{
    return QJsonObject{{"id", id}, {"name", name}, {"asset_count", assets}};
}

struct ProjectsRig {
    ManualClock clock;
    UserDefaults settings;
    QTemporaryDir dir;
    devservice::DevService service{devservice::DevService::Options{0, 0, true, std::nullopt}};
    devservice::ClipboardStandIn *standIn = nullptr;
    devservice::Session session;
    std::optional<QString> token;
    ClipboardProjectsHub hub;
    std::unique_ptr<ProjectsStore> store;

    ProjectsRig()
    {
        QString why;
        if (!service.start(&why))
            qFatal("stand-in: %s", qPrintable(why));
        standIn = devservice::ClipboardStandIn::of(service);
        session = service.signIn(QStringLiteral("ann@example.com"), QStringLiteral("vantorix_dev-1"));
        token = session.token;
        settings::write(settings, foundationsettings::kIsConnectedToWebapp, true);
        settings::write(settings, foundationsettings::kUseLocalServer, true);
        settings::write(settings, foundationsettings::kLocalWebURL, service.webBaseUrl().toString());
        standIn->projects[session.userId] = {projectDTO("p1", "Moodboard", 2), projectDTO("a/b", "Odd id")};
        store = std::make_unique<ProjectsStore>([this]() -> UserDefaults & { return settings; },
                                                [this] { return token; }, clock, cacheFile());
    }
    QString cacheFile() const { return dir.filePath(QStringLiteral("Vantorix/projects-cache.json")); }
    QList<devservice::RecordedRequest> uploads()
    {
        QList<devservice::RecordedRequest> out;
        for (const auto &r : service.state().requests())
            if (r.path.endsWith(QLatin1String("/assets")))
                out << r;
        return out;
    }
    // Binds and waits for the first refresh.
    void bind()
    {
        store->bindHub(hub);
        QTRY_VERIFY(!hub.isLoadingProjects() && hub.projects().size() == 2);
    }
    ClipboardProject project(const QString &id) const
    {
        for (const ClipboardProject &p : hub.projects())
            if (p.id == id)
                return p;
        return ClipboardProject{id, id, std::nullopt, 0};
    }
};

QByteArray expectedForm(const QByteArray &boundary, const QList<std::pair<QByteArray, QByteArray>> &fields,
                        const QByteArray &fileName, const QByteArray &type, const QByteArray &bytes)
{
    QByteArray out;
    for (const auto &[name, value] : fields)
        out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
    out += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + fileName
        + "\"\r\nContent-Type: " + type + "\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
    return out;
}

} // namespace

class ProjectsStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void contentTypes_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("type");
        QTest::newRow("png") << "png"
                             << "image/png";
        QTest::newRow("JPG upper case") << "JPG"
                                        << "image/jpeg";
        QTest::newRow("tif") << "tif"
                             << "image/tiff";
        QTest::newRow("pdf") << "pdf"
                             << "application/pdf";
        QTest::newRow("none") << ""
                              << "application/octet-stream";
        QTest::newRow("zip") << "zip"
                             << "application/octet-stream";
    }
    void contentTypes()
    {
        QFETCH(QString, extension);
        QFETCH(QString, type);
        QCOMPARE(ProjectsStore::mimeType(extension), type);
    }

    // The form's bytes as the service receives them; names inside quotes are escaped.
    void uploadBytesAreExact_data()
    {
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("fileName"); // a file item's name on disk
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("sentName");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("an image without a source") << true << ""
                                                   << "" << QByteArray() << QByteArray("image/png");
        QTest::newRow("a PDF from an application")
            << false << "report.PDF"
            << "Files" << QByteArray("report.PDF") << QByteArray("application/pdf");
        QTest::newRow("quotes and a line end in the name")
            << false << "say \"hi\"\n.txt"
            << "Ed\u00eftor" << QByteArray("say %22hi%22.txt") << QByteArray("application/octet-stream");
    }
    void uploadBytesAreExact()
    {
        QFETCH(bool, image);
        QFETCH(QString, fileName);
        QFETCH(QString, source);
        QFETCH(QByteArray, sentName);
        QFETCH(QByteArray, type);
        ProjectsRig rig;
        rig.bind();
        const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, '\x7f');
        const std::optional<QString> from = source.isEmpty() ? std::nullopt : std::optional<QString>(source);
        ClipboardItem item;
        if (image) {
            item = ClipboardItem::image(bytes, rig.clock.now(), from);
            sentName = item.idString().toUtf8() + ".png";
        } else {
            QFile file(rig.dir.filePath(fileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            item = ClipboardItem::file(QUrl::fromLocalFile(file.fileName()), rig.clock.now(), from);
        }
        rig.hub.save(item, rig.project("p1"));
        QTRY_COMPARE(rig.hub.saveState(item.id).kind, ClipboardSaveState::Kind::Saved);
        const auto uploads = rig.uploads();
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().path, QStringLiteral("/api/vantorix/projects/p1/assets"));
        QCOMPARE(uploads.first().header("Authorization"), "Bearer " + rig.token->toUtf8());
        const QByteArray contentType = uploads.first().header("Content-Type");
        const QRegularExpressionMatch m = QRegularExpression("^multipart/form-data; boundary=(Boundary-[0-9A-F-]{36})$")
                                              .match(QString::fromLatin1(contentType));
        QVERIFY2(m.hasMatch(), contentType.constData());
        QList<std::pair<QByteArray, QByteArray>> fields{{"client_asset_id", item.idString().toUtf8()},
                                                        {"file_name", image ? sentName : fileName.toUtf8()},
                                                        {"mime_type", type},
                                                        {"kind", image ? "image" : "file"}};
        if (!source.isEmpty())
            fields.append({"source_app", source.toUtf8()});
        QCOMPARE(uploads.first().body, expectedForm(m.captured(1).toLatin1(), fields, sentName, type, bytes));
        // The count of the project in the hub and the cache went up by one.
        QCOMPARE(rig.project("p1").assetCount, 3);
    }

    void uploadsRunOneAtATimeAndProgressStopsShort()
    {
        ProjectsRig rig;
        rig.bind();
        devservice::FailureRule slow;
        slow.path = QStringLiteral("/vantorix/projects/p1/assets");
        slow.action = devservice::FailureAction::Delay;
        slow.delayMs = 400;
        rig.service.state().addFailure(slow);
        const ClipboardItem first = ClipboardItem::image(QByteArray(400000, 'a'), rig.clock.now());
        const ClipboardItem text = ClipboardItem::text(QStringLiteral("not a file"), rig.clock.now());
        const ClipboardItem second = ClipboardItem::image(QByteArray(10, 'b'), rig.clock.now());
        QList<double> progress;
        connect(&rig.hub, &ClipboardProjectsHub::saveStatesChanged, this, [&] {
            const ClipboardSaveState s = rig.hub.saveState(first.id);
            if (s.kind == ClipboardSaveState::Kind::Uploading)
                progress << s.progress;
        });
        rig.hub.save(first, rig.project("p1"));
        rig.hub.save(text, rig.project("p1"));
        rig.hub.save(second, rig.project("p1"));
        QTRY_COMPARE(rig.uploads().size(), 1);
        QTest::qWait(100);
        QCOMPARE(rig.hub.saveState(second.id), ClipboardSaveState::uploading(0));
        QCOMPARE(rig.uploads().size(), 1);
        QTRY_COMPARE(rig.hub.saveState(second.id).kind, ClipboardSaveState::Kind::Saved);
        QCOMPARE(rig.hub.saveState(first.id).kind, ClipboardSaveState::Kind::Saved);
        QCOMPARE(rig.hub.saveState(text.id), ClipboardSaveState::failed(QStringLiteral("Unsupported item")));
        QCOMPARE(rig.standIn->assets.size(), 2);
        QCOMPARE(rig.standIn->assets[0].fields.value("client_asset_id"), first.idString());
        QCOMPARE(rig.standIn->assets[1].fields.value("client_asset_id"), second.idString());
        QVERIFY(!progress.isEmpty());
        for (double p : progress)
            QVERIFY2(p >= 0 && p <= 0.9, qPrintable(QString::number(p)));
    }

    void itemsThatCannotBeSent_data()
    {
        QTest::addColumn<QString>("projectId");
        QTest::addColumn<int>("kind"); // 0 text, 1 deleted file, 2 image
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("path"); // the request sent, empty: none
        QTest::newRow("text") << "p1" << 0 << "Unsupported item"
                              << "";
        QTest::newRow("a deleted file") << "p1" << 1 << "Unsupported item"
                                        << "";
        QTest::newRow("a dot-dot id") << ".." << 2 << "Bad request URL"
                                      << "";
        QTest::newRow("an unknown project") << "zz" << 2 << "No such project"
                                            << "/api/vantorix/projects/zz/assets";
    }
    void itemsThatCannotBeSent()
    {
        QFETCH(QString, projectId);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(QString, path);
        ProjectsRig rig;
        rig.bind();
        const ClipboardItem item = kind == 0 ? ClipboardItem::text(QStringLiteral("hello"), rig.clock.now())
            : kind == 1 ? ClipboardItem::file(QUrl::fromLocalFile(rig.dir.filePath("gone.png")), rig.clock.now())
                        : ClipboardItem::image(QByteArray("png"), rig.clock.now());
        rig.hub.save(item, rig.project(projectId));
        QTRY_COMPARE(rig.hub.saveState(item.id), ClipboardSaveState::failed(message));
        QCOMPARE(rig.uploads().size(), path.isEmpty() ? 0 : 1);
        if (!path.isEmpty())
            QCOMPARE(rig.uploads().first().path, path);
        QVERIFY(!rig.store->isUploading());
    }

    void theProjectIdIsOneEncodedSegment()
    {
        ProjectsRig rig;
        rig.bind();
        const ClipboardItem item = ClipboardItem::image(QByteArray("png"), rig.clock.now());
        rig.hub.save(item, rig.project("a/b"));
        QTRY_COMPARE(rig.hub.saveState(item.id).kind, ClipboardSaveState::Kind::Saved);
        QCOMPARE(rig.uploads().first().path, QStringLiteral("/api/vantorix/projects/a%2Fb/assets"));
    }

    void refreshFailuresKeepTheList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("500 not JSON") << 500 << QByteArray("<html>oops") << "Server error (500)";
        QTest::newRow("403 with its text")
            << 403 << QByteArray(R"({"error":"Projects are for teams"})") << "Projects are for teams";
        QTest::newRow("200 not a list") << 200 << QByteArray(R"({"projects":{}})") << "Unexpected server response";
    }
    void refreshFailuresKeepTheList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        ProjectsRig rig;
        rig.bind();
        devservice::FailureRule rule;
        rule.method = QStringLiteral("GET");
        rule.path = QStringLiteral("/vantorix/projects");
        rule.status = status;
        rule.body = body;
        rig.service.state().addFailure(rule);
        rig.hub.refresh();
        QTRY_COMPARE(rig.hub.lastError(), shown);
        QTRY_VERIFY(!rig.hub.isLoadingProjects());
        QCOMPARE(rig.hub.projects().size(), 2);
    }

    // The launch renews the session's token while the first list is on its way:
    // the refused list is asked for again with the new token, once; a token that
    // did not change is not asked with again.
    void aTokenRenewedOnTheWayIsUsed_data()
    {
        QTest::addColumn<bool>("renewed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("asked");
        QTest::newRow("renewed") << true << QString() << 2;
        QTest::newRow("refused, not renewed") << false << "Unauthorized" << 1;
    }
    void aTokenRenewedOnTheWayIsUsed()
    {
        QFETCH(bool, renewed);
        QFETCH(QString, shown);
        QFETCH(int, asked);
        ProjectsRig rig;
        rig.bind();
        const QString before = *rig.token;
        const QString after =
            rig.service.signIn(QStringLiteral("ann@example.com"), QStringLiteral("vantorix_dev-1")).token;
        rig.service.state().revokeToken(before, false);
        const qsizetype earlier = rig.service.state().requestsTo("GET", "/api/vantorix/projects").size();
        rig.standIn->projects[rig.session.userId] = {projectDTO("p2", "Renewed")};
        startDetached(rig.store->loadProjects(), QStringLiteral("test"));
        if (renewed)
            rig.token = after;
        QTRY_VERIFY(!rig.hub.isLoadingProjects());
        QCOMPARE(rig.hub.lastError(), shown);
        QCOMPARE(rig.hub.projects().size(), renewed ? 1 : 2);
        QCOMPARE(rig.service.state().requestsTo("GET", "/api/vantorix/projects").size() - earlier, asked);
    }

    void theCacheFillsTheHubBeforeTheFirstAnswer()
    {
        ProjectsRig rig;
        QDir().mkpath(QFileInfo(rig.cacheFile()).absolutePath());
        QFile cache(rig.cacheFile());
        QVERIFY(cache.open(QIODevice::WriteOnly));
        cache.write(QJsonDocument(QJsonArray{projectDTO("old", "Kept", 5)}).toJson());
        cache.close();
        rig.store->bindHub(rig.hub);
        QCOMPARE(rig.hub.projects(), (QList<ClipboardProject>{{"old", "Kept", std::nullopt, 5}}));
        QTRY_COMPARE(rig.hub.projects().size(), 2);
        QVERIFY(cache.open(QIODevice::ReadOnly));
        const QJsonArray written = QJsonDocument::fromJson(cache.readAll()).array();
        QCOMPARE(written.size(), 2);
        QCOMPARE(written.first().toObject().value("id").toString(), QStringLiteral("p1"));
        QCOMPARE(QFile::permissions(rig.cacheFile()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    }

    // What is no regular file in the cache's place is set aside with a line
    // in the log, without waiting or reading it: the hub starts empty and the
    // first answer writes a new cache.
    void aCacheThatIsNoFileIsSetAside_data()
    {
        QTest::addColumn<testsupport::NotAFile>("kind");
        QTest::newRow("FIFO") << testsupport::NotAFile::Fifo;
        QTest::newRow("link to /dev/zero") << testsupport::NotAFile::LinkToDevZero;
        QTest::newRow("past 16 MiB") << testsupport::NotAFile::Oversized;
    }
    void aCacheThatIsNoFileIsSetAside()
    {
        QFETCH(testsupport::NotAFile, kind);
        ProjectsRig rig;
        QDir().mkpath(QFileInfo(rig.cacheFile()).absolutePath());
        QVERIFY(testsupport::makeNotAFile(kind, rig.cacheFile(), 16 * 1024 * 1024));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("\\[ProjectsStore\\] .*projects-cache\\.json cannot be read .*kept as "
                                                ".*projects-cache\\.unreadable-.*\\.json"));
        testsupport::FifoReleaser releaser(rig.cacheFile());
        rig.store->bindHub(rig.hub);
        QVERIFY2(releaser.finish(), "the store waited for a writer of the FIFO");
        QVERIFY(rig.hub.projects().isEmpty());
        QTRY_COMPARE(rig.hub.projects().size(), 2);
        QTRY_VERIFY(QFileInfo(rig.cacheFile()).isFile());
        QFile cache(rig.cacheFile());
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(cache.readAll()).array().size(), 2);
    }

    // A hosted service the settings name gets the token, never this build's
    // own web site.
    void aNamedHostedServiceIsAsked()
    {
        ProjectsRig rig;
        settings::write(rig.settings, foundationsettings::kUseLocalServer, false);
        settings::write(rig.settings, foundationsettings::kHostedAPIOrigin, rig.service.webBaseUrl().toString());
        rig.bind();
        const QList<devservice::RecordedRequest> asked = rig.service.state().requestsTo("GET",
                                                                                        "/api/vantorix/projects");
        QVERIFY(!asked.isEmpty());
    }

    void withoutATokenNothingIsAsked()
    {
        ProjectsRig rig;
        rig.token = QString();
        rig.store->bindHub(rig.hub);
        QSignalSpy loading(&rig.hub, &ClipboardProjectsHub::isLoadingProjectsChanged);
        startDetached(rig.store->loadProjects(), QStringLiteral("test"));
        QTest::qWait(100);
        QVERIFY(!rig.hub.isAvailable());
        QCOMPARE(loading.size(), 0);
        QVERIFY(rig.service.state().requestsTo("GET", "/api/vantorix/projects").isEmpty());
    }

    void aCreatedProjectGoesFirst()
    {
        ProjectsRig rig;
        rig.bind();
        ClipboardProject made;
        bool done = false;
        auto create = [](ClipboardProjectsHub &hub, ClipboardProject &out, bool &flag) -> QCoro::Task<void> {
            out = co_await hub.createProject(QStringLiteral("  Trip  "));
            flag = true;
        };
        startDetached(create(rig.hub, made, done), QStringLiteral("test"));
        QTRY_VERIFY(done);
        QCOMPARE(made.name, QStringLiteral("Trip"));
        QCOMPARE(rig.hub.projects().first().id, made.id);
        QFile cache(rig.cacheFile());
        QVERIFY(cache.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(cache.readAll()).array().first().toObject().value("id").toString(), made.id);
    }
};

VANTORIX_TEST(ProjectsStoreTest)
#include "tst_ProjectsStore.moc"
