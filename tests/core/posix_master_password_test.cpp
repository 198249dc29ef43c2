// The master password that opens the lock on Linux: kept as an Argon2id hash in settings.json,
// never as the password itself.
#include "core/password_lock_settings.h"
#include "core/settings.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <vector>

using testing_support::read_file;
using testing_support::TempDataDir;

namespace {

class MasterPasswordTest : public ::testing::Test {
protected:
    TempDataDir temp;
    std::filesystem::path file = temp.root() / "settings.json";
};

TEST_F(MasterPasswordTest, TheHashChecksThePasswordAndHoldsNoClearText) {
    ASSERT_TRUE(platform::password_hash_available());
    const std::string password = "Grüezi wohl, Frau Stirnimaa!";
    {
        settings::Store store(file);
        EXPECT_FALSE(password_lock::has_master_password(store));
        EXPECT_FALSE(password_lock::is_master_password(store, ""));
        password_lock::set_master_password(store, password);
    }
    const std::string written = read_file(file);
    EXPECT_EQ(written.find("Grüezi"), std::string::npos);
    EXPECT_EQ(written.find("Stirnimaa"), std::string::npos);
    const std::string hash = settings::Value::parse(written)["master_password_hash"];
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;

    settings::Store reread(file);
    EXPECT_TRUE(password_lock::has_master_password(reread));
    EXPECT_TRUE(password_lock::is_master_password(reread, password));
    for (const std::string& wrong :
         std::vector<std::string>{"", "grüezi wohl, Frau Stirnimaa!", password + " ",
                                  password.substr(0, password.size() - 1)}) {
        SCOPED_TRACE(wrong);
        EXPECT_FALSE(password_lock::is_master_password(reread, wrong));
    }
}

TEST_F(MasterPasswordTest, EachHashIsSaltedAnewAndAReplacedOneNoLongerOpens) {
    const std::string first = platform::hash_password("eins");
    EXPECT_NE(first, platform::hash_password("eins"));
    EXPECT_TRUE(platform::password_matches_hash(first, "eins"));

    settings::Store store(file);
    password_lock::set_master_password(store, "eins");
    password_lock::set_master_password(store, "zwei");
    EXPECT_FALSE(password_lock::is_master_password(store, "eins"));
    EXPECT_TRUE(password_lock::is_master_password(store, "zwei"));
}

TEST_F(MasterPasswordTest, AStoredValueThatIsNoHashOpensNothing) {
    const char* cases[] = {R"("")", R"("eins")", "42", "null", R"("$argon2id$v=19$kaputt")"};
    for (const char* stored : cases) {
        SCOPED_TRACE(stored);
        testing_support::write_file(file,
                                    std::string(R"({"master_password_hash": )") + stored + "}");
        settings::Store store(file);
        EXPECT_FALSE(password_lock::is_master_password(store, "eins"));
        EXPECT_FALSE(password_lock::is_master_password(store, ""));
        EXPECT_FALSE(password_lock::is_master_password(store, stored));
    }
}

} // namespace
