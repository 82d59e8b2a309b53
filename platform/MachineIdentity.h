#pragma once
// The computer's stable hardware identity, in place of the platform UUID.
// The Linux implementation derives it from /etc/machine-id through an
// application-specific hash, so the raw id never leaves the machine; where that
// file cannot be read it makes a random one and keeps it.

#include <QString>
#include <optional>

class MachineIdentity {
public:
    virtual ~MachineIdentity() = default;
    // A UUID in its 36-character upper-case form, or nothing when unavailable.
    virtual std::optional<QString> platformUUID() = 0;
};

// The choice when nothing is wired: a machine without an identifier.
class UnknownMachine : public MachineIdentity {
public:
    std::optional<QString> platformUUID() override { return std::nullopt; }
};
