#pragma once
// The certificate authorities every TLS connection of the program trusts: the
// system's, and those of one PEM file the user names (a company's own
// authority, or a test's throwaway one). The file is added to the process's
// default TLS configuration, which the network managers, the socket and the
// take uploads start from; the system's store is never changed.
//
// The file must be the user's own and writable by nobody else: whoever can
// write it can make every connection trust a certificate of theirs.

#include <QString>

namespace trustedauthorities {

// Trusts the system's authorities and those of `pemFile` (none when empty).
// False with the reason when the file cannot be used; then only the system's
// authorities are trusted.
bool trustFile(const QString &pemFile, QString *error = nullptr);

} // namespace trustedauthorities
