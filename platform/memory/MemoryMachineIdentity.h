#pragma once
// A machine identity a test sets.

#include "platform/MachineIdentity.h"

class MemoryMachineIdentity : public MachineIdentity {
public:
    explicit MemoryMachineIdentity(std::optional<QString> uuid = std::nullopt) : m_uuid(std::move(uuid)) {}
    std::optional<QString> platformUUID() override { return m_uuid; }
    void setUUID(std::optional<QString> uuid) { m_uuid = std::move(uuid); }

private:
    std::optional<QString> m_uuid;
};
