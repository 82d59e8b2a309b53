#include "platform/SecretStore.h"

int SecretStore::statusCode(Status s)
{
    // Numbers in the manner of the keychain's status codes, for log lines.
    switch (s) {
    case Status::Ok:
        return 0;
    case Status::NotFound:
        return -25300;
    case Status::Duplicate:
        return -25299;
    case Status::Error:
        return -25293;
    }
    return -1;
}
