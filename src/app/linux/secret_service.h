// The vault's key in the Secret Service (the freedesktop.org keyring interface) of the session
// bus, as one item of the default collection.
#pragma once

#include "platform/platform.h"

#include <QDBusConnection>

class SecretServiceKeeper : public platform::KeyKeeper {
public:
    explicit SecretServiceKeeper(QDBusConnection bus) : bus_(std::move(bus)) {}

    std::optional<std::string> read_key() override;
    bool holds_key() override;
    void write_key(const std::string& key) override;
    std::string name() const override;

private:
    QDBusConnection bus_;
};
