#pragma once
// Reads a multipart/form-data body into its parts.

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace devservice {

struct MultipartPart {
    QString name;
    QString filename; // empty for a text field
    QByteArray contentType; // empty when the part names none
    QByteArray data;
};

// contentType: the request's "Content-Type" value with its boundary parameter.
// nullopt when the boundary is missing or the framing is broken.
std::optional<QList<MultipartPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body);

} // namespace devservice
