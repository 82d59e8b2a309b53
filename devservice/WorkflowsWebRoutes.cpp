// The web workflow editor's pages on the web port: "/vantorix/dashboard" and
// "/vantorix/dashboard/workflows". The workflows page has the workspace's
// sidebar and main area, links to another site, a mail address, a file and a
// custom scheme, window openings for its own origin and another site, an
// alert and a confirmation, and a cookie set once and shown on every visit.

#include "devservice/DevService.h"
#include "devservice/Routes.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace devservice::routes {

namespace {

const QByteArray kWorkflowsPage = R"page(<!doctype html>
<html><head><title>Workflows</title></head><body>
<div class="vantorix-workspace">
<aside id="sidebar">Workspace menu</aside>
<main id="main">
<h1>Workflows</h1>
<a id="foreign" href="https://elsewhere.example/">Elsewhere</a>
<a id="mail" href="mailto:team@example.com">Write to the team</a>
<a id="file" href="file:///etc/passwd">A file</a>
<a id="custom" href="vantorix-custom:run">A custom link</a>
<button id="open-own" onclick="window.open('/vantorix/dashboard/workflows?opened=1')">Open here</button>
<button id="open-foreign" onclick="window.open('https://elsewhere.example/opened')">Open elsewhere</button>
<button id="alert" onclick="alert('Saved')">Alert</button>
<button id="confirm" onclick="document.title = confirm('Delete?') ? 'yes' : 'no'">Confirm</button>
<p id="cookie"></p>
<script>
if (document.cookie.indexOf('workspace=') < 0)
  document.cookie = 'workspace=' + Date.now() + '; max-age=86400; path=/';
document.getElementById('cookie').textContent = document.cookie;
</script>
</main></div></body></html>
)page";

void answerPage(QHttpServerResponder &responder, const QByteArray &page)
{
    responder.write(page, "text/html");
}

} // namespace

void installWebWorkflows(DevService &service)
{
    service.webServer().route(
        QStringLiteral("/vantorix/dashboard/workflows"), QHttpServerRequest::Method::Get,
        [](const QHttpServerRequest &, QHttpServerResponder &&responder) { answerPage(responder, kWorkflowsPage); });
    service.webServer().route(QStringLiteral("/vantorix/dashboard"), QHttpServerRequest::Method::Get,
                              [](const QHttpServerRequest &, QHttpServerResponder &&responder) {
                                  answerPage(responder, "<!doctype html><title>Dashboard</title><p>Dashboard</p>");
                              });
}

} // namespace devservice::routes
