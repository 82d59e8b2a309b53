// The clipboard projects of the web origin: list, create, and an asset's
// upload as multipart/form-data (bearer; reads and writes are served under
// "/api/vantorix" on the web port).

#include "devservice/ClipboardStandIn.h"
#include "devservice/DevService.h"
#include "devservice/Multipart.h"
#include "devservice/RouteHelpers.h"
#include "devservice/Routes.h"

#include <QHttpServerRequest>
#include <QJsonArray>

namespace devservice::routes {

namespace {
const QString kProjectName = QStringLiteral("name");
const QString kProjectAssetCount = QStringLiteral("asset_count");
} // namespace

void installProjects(DevService &service, ClipboardStandIn &standIn)
{
    using Auth = DevService::Auth;
    ClipboardStandIn *s = &standIn;
    DevServiceState *state = &service.state();

    service.addRoute("GET", "/vantorix/projects", Auth::Bearer, [s](Call &call) {
        QJsonArray list;
        for (const QJsonObject &p : s->projects.value(call.session->userId))
            list << p;
        return Reply::json(QJsonObject{{QStringLiteral("projects"), list}});
    });

    service.addWebWriteRoute("POST", "/vantorix/projects", Auth::Bearer, [s, state](Call &call) {
        QJsonObject body;
        if (!call.jsonObject(&body))
            return badBody();
        const QString name = body.value(kProjectName).toString().trimmed();
        if (name.isEmpty() || body.size() != 1)
            return Reply::error(400, QStringLiteral("the body is {\"name\": text}"));
        const QJsonObject project{{kId, state->newId()}, {kProjectName, name}, {kProjectAssetCount, 0}};
        s->projects[call.session->userId].prepend(project);
        return Reply::json(QJsonObject{{QStringLiteral("project"), project}}, 201);
    });

    service.addWebWriteRoute("POST", "/vantorix/projects/{}/assets", Auth::Bearer, [s](Call &call) {
        const QByteArray contentType = call.request->value("Content-Type");
        const auto parts = parseMultipart(contentType, call.body);
        if (!parts)
            return Reply::error(400, QStringLiteral("the body is no multipart/form-data"));
        QJsonObject *project = findById(s->projects[call.session->userId], call.args.value(0));
        if (!project)
            return Reply::error(404, QStringLiteral("No such project"));
        ClipboardStandIn::Asset asset;
        asset.projectId = call.args.value(0);
        asset.contentType = contentType;
        asset.body = call.body;
        int files = 0;
        for (const MultipartPart &part : *parts) {
            if (part.name == QLatin1String("file") && !part.filename.isEmpty()) {
                asset.fileName = part.filename;
                asset.fileContentType = part.contentType;
                asset.file = part.data;
                ++files;
            } else {
                asset.fields.insert(part.name, QString::fromUtf8(part.data));
            }
        }
        if (files != 1 || !asset.fields.contains(QStringLiteral("client_asset_id")))
            return Reply::error(400, QStringLiteral("an asset needs one \"file\" and its \"client_asset_id\""));
        s->assets << asset;
        project->insert(kProjectAssetCount, project->value(kProjectAssetCount).toInteger() + 1);
        return Reply::json(QJsonObject{{QStringLiteral("success"), true}}, 201);
    });
}

} // namespace devservice::routes
