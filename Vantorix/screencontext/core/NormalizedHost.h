#pragma once
// The normalised host of a page address or a bare host name: lower-case,
// without a leading "www.", and only when it contains a dot.

#include <QString>
#include <optional>

std::optional<QString> normalizedHost(const std::optional<QString> &text);
