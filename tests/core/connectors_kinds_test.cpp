// The table of connection kinds: the rules every row keeps, and the link of a kind whose program
// is missing, which the settings page names from the table.
#include "core/connectors/connection_kinds.h"
#include "core/connectors/connectors.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "recorder/recording.h"
#include "support/temp_data_dir.h"

#include <algorithm>
#include <gtest/gtest.h>

using testing_support::OPENER;
using testing_support::Record;
using testing_support::Recorders;

namespace {

bool is_lower_ascii_key(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

TEST(ConnectionKinds, EveryRowIsCompleteAndFoundByItsOwnKeyOnly) {
    ASSERT_FALSE(connectors::CONNECTION_KINDS.empty());
    EXPECT_EQ(connectors::CONNECTION_KINDS.front().key, connectors::DEFAULT_KIND);
    for (const connectors::ConnectionKind& kind : connectors::CONNECTION_KINDS) {
        SCOPED_TRACE(std::string(kind.key));
        EXPECT_TRUE(is_lower_ascii_key(kind.key));
        EXPECT_TRUE(connectors::find_kind(kind.key) == &kind) << "an earlier row has this key";
        EXPECT_FALSE(kind.label.empty());
        EXPECT_FALSE(kind.placeholder.empty());
        const connectors::KindOnSystem& here = connectors::on_this_system(kind);
        EXPECT_TRUE(connectors::installed_program(kind.key) ==
                    (here.program ? &*here.program : nullptr));
        for (const connectors::KindOnSystem* column : {&kind.windows, &kind.posix}) {
            EXPECT_NE(column->launcher, nullptr);
            if (!column->program) {
                continue;
            }
            EXPECT_FALSE(column->program->relative_paths.empty());
            for (const std::string_view relative : column->program->relative_paths) {
                // Joined under each base: neither a root nor a drive of its own.
                EXPECT_FALSE(relative.empty() || relative.front() == '\\' ||
                             relative.front() == '/' ||
                             relative.find(':') != std::string_view::npos)
                    << relative;
            }
            for (const std::string_view fixed : column->program->fixed_paths) {
                EXPECT_TRUE(fixed.starts_with('/')) << fixed;
            }
            const std::string_view scheme = column->program->link_scheme;
            EXPECT_TRUE(scheme.empty() || (scheme.back() == ':' &&
                                           is_lower_ascii_key(scheme.substr(0, scheme.size() - 1))))
                << scheme;
        }
    }
    for (const char* stranger : {"", "ANYDESK", "anydesk ", "telnet"}) {
        EXPECT_EQ(connectors::find_kind(stranger), nullptr) << stranger;
        EXPECT_EQ(connectors::installed_program(stranger), nullptr) << stranger;
    }
}

class MissingProgramTest : public ::testing::Test {
protected:
    static testing_support::TempDataDir& data() {
        static testing_support::TempDataDir instance;
        return instance;
    }
    static void SetUpTestSuite() {
        // Read by the first search: bases where no program is installed.
        for (const char* base : {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"}) {
            testing_support::set_env(base, platform::path_to_utf8(data().root() / "leer"));
        }
    }
    void SetUp() override { settings::set(settings::PATHS, settings::Value::object()); }
};

TEST_F(MissingProgramTest, AKindOpensTheLinkOfItsSchemeOrReportsItsProgramMissing) {
    for (const connectors::ConnectionKind& kind : connectors::CONNECTION_KINDS) {
        const connectors::InstalledProgram* program = connectors::installed_program(kind.key);
        if (program == nullptr) {
            continue;
        }
        const std::string key(kind.key);
        const std::string scheme(program->link_scheme);
        SCOPED_TRACE(key);
        Recorders recorders;
        recorders.install_opener();
        if (scheme.empty()) {
            try {
                connectors::connect(key, "123456789");
                ADD_FAILURE() << "no error";
            } catch (const connectors::ProgramNotFound& error) {
                EXPECT_EQ(error.program(), std::string(kind.label));
            }
            EXPECT_EQ(recorders.once_settled(), std::vector<Record>{});
            continue;
        }
        connectors::connect(key, "123456789");
        const std::vector<Record> records = recorders.wait_for(1);
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records[0].program, OPENER);
        ASSERT_EQ(records[0].args.size(), 1U);
        EXPECT_TRUE(records[0].args[0].starts_with(scheme)) << records[0].args[0];
    }
}

} // namespace
