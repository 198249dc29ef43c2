// A team database on the test server that a test may stop and start again, through the program
// scripts/with-postgres exports; a server left stopped is started again at the test's end.
#pragma once

#include "platform/platform.h"
#include "support/team_database.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace testing_support {

class StoppableServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        WARTORIUM_NEED_TEAM_SERVER();
        database = std::make_unique<TeamDatabase>();
    }
    void TearDown() override {
        if (stopped_) {
            start_server();
        }
    }

    void stop_server() {
        _control("stop");
        stopped_ = true;
    }
    void start_server() {
        _control("start");
        stopped_ = false;
    }

    std::unique_ptr<TeamDatabase> database;

private:
    static void _control(const std::string& command) {
        const std::string control = platform::env("WARTORIUM_TEST_POSTGRES").value_or("");
        ASSERT_EQ(std::system(("'" + control + "' " + command).c_str()), 0) << command;
    }

    bool stopped_ = false;
};

} // namespace testing_support
