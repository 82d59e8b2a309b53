#pragma once
// The compact sign-in panel's headline for an optional sign-in reason.

#include <QString>
#include <optional>

QString compactSignInHeadline(const std::optional<QString> &context);
