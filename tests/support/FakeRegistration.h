#pragma once

#include "tools/BrowserRegistration.h"

namespace ondrel::test {

// Stands in for the desktop's default-browser registration and records what was asked of it.
class FakeRegistration : public BrowserRegistration {
public:
    explicit FakeRegistration(bool isDefaultBrowser = false) : isDefault(isDefaultBrowser) {}

    bool isDefault;
    int madeDefault = 0;
    int groupAssociations = 0;
    bool IsDefaultBrowser() override { return isDefault; }
    void RegisterCapabilities(const QString &, const QString &, const QString &) override {}
    void MakeDefaultBrowser() override { ++madeDefault; }
    void GiveUpDefaultBrowser() override {}
    void RegisterGroupFileAssociation() override { ++groupAssociations; }
};

}  // namespace ondrel::test
