#pragma once
// The log category of the local models ("vantorix.localmodels"). The program's
// message handler writes its warnings to the file log whatever the verbose
// switch says: the full output of an installer step that failed goes there.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLocalModels)
