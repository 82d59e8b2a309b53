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

    static MachineIdentity &shared();
    static void installShared(MachineIdentity *identity); // not owned
};

class MemoryMachineIdentity : public MachineIdentity {
public:
    explicit MemoryMachineIdentity(std::optional<QString> uuid = std::nullopt) : m_uuid(std::move(uuid)) {}
    std::optional<QString> platformUUID() override { return m_uuid; }
    void setUUID(std::optional<QString> uuid) { m_uuid = std::move(uuid); }

private:
    std::optional<QString> m_uuid;
};
