#pragma once

#include "desktop/BrowserRegistration.h"

namespace ondrel::test {

// Stands in for the desktop's default-browser registration and records what was asked of it.
class FakeRegistration : public BrowserRegistration {
public:
    explicit FakeRegistration(bool isDefaultBrowser = false) : isDefault(isDefaultBrowser) {}

    bool isDefault;
    int madeDefault = 0;
    int groupAssociations = 0;
    bool IsDefaultBrowser() override { return isDefault; }
    bool RegisterCapabilities(const QString &, const QString &, const QString &) override { return true; }
    void MakeDefaultBrowser() override { ++madeDefault; }
    int gaveUp = 0;
    void GiveUpDefaultBrowser() override { ++gaveUp; }
    void Unregister() override {}
    void RegisterGroupFileAssociation() override { ++groupAssociations; }
};

}  // namespace ondrel::test
