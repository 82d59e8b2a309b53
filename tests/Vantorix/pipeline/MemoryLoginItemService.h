#pragma once
// Launch at login in memory: what was asked, and the status a test sets.

#include "pipeline/LoginItem.h"

class MemoryLoginItemService : public LoginItemService {
public:
    Status status() const override { return m_status; }
    bool registerItem() override
    {
        ++registerCalls;
        if (failNext) {
            failNext = false;
            return false;
        }
        m_status = statusAfterRegister;
        return true;
    }
    bool unregisterItem() override
    {
        ++unregisterCalls;
        if (failNext) {
            failNext = false;
            return false;
        }
        m_status = Status::NotRegistered;
        return true;
    }
    void openSystemSettingsLoginItems() override { ++openedSettings; }

    void setStatus(Status s) { m_status = s; }
    // What registering leads to (enabled, or requires approval).
    Status statusAfterRegister = Status::Enabled;
    bool failNext = false;
    int registerCalls = 0;
    int unregisterCalls = 0;
    int openedSettings = 0;

private:
    Status m_status = Status::NotRegistered;
};
