#pragma once
// The site of the page a web browser shows: the normalised host of the web
// document that holds an element, read through the accessibility service.

#include "platform/FrontmostApplication.h"
#include "platform/desktop/Accessibility.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace browserpage {

// None when the application is not a web browser or the page cannot be read.
QCoro::Task<std::optional<QString>> host(Accessibility &accessibility, ElementRef element, RunningApplication app);
// The same for the focused element of the frontmost application (other than ownPid).
QCoro::Task<std::optional<QString>> frontmostHost(Accessibility &accessibility,
                                                  const FrontmostApplication &applications, qint64 ownPid);
// The address of the document that holds the focused element of the process
// (a browser's tab), waiting at most timeoutMs for the focus; none when it
// cannot be read.
QCoro::Task<std::optional<QString>> focusedDocumentURL(Accessibility &accessibility, qint64 pid, int timeoutMs);

} // namespace browserpage
