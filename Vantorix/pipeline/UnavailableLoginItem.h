#pragma once
// Launch at login where no login item service is connected: nothing is
// registered and the setting reads off.

#include "pipeline/LoginItem.h"

class UnavailableLoginItem : public LoginItemService {
public:
    Status status() const override { return Status::NotFound; }
    bool registerItem() override { return false; }
    bool unregisterItem() override { return false; }
    void openSystemSettingsLoginItems() override {}
};
