/*
 * Checks that a file's new content takes the place of the old as a whole or not at all. The tests
 * write to one target in a temporary folder, let the write succeed, fail half way or meet an
 * obstacle, and then look at two things: what the target holds and that no temporary file is left
 * beside it.
 */
#include "core/atomic_file.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <stdexcept>

using testing_support::read_file;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    TempDataDir temp;
    std::filesystem::path target = temp.root() / "Rapport.csv";
    // Built from target, which is built from temp, so the three members must stay in this order.
    std::filesystem::path temporary = atomic_file::temporary_for(target);
};

TEST_F(AtomicFileTest, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    // 300,000 old bytes against 5 new ones: a leftover tail would show in the comparison.
    write_file(target, std::string(300'000, 'a')); // an older, longer file
    atomic_file::write(target, "neu\r\n");
    EXPECT_EQ(read_file(target), "neu\r\n");
    EXPECT_FALSE(std::filesystem::exists(temporary));

    // A target that does not exist yet, together with empty content.
    atomic_file::write(temp.root() / "neu.txt", "");
    EXPECT_EQ(read_file(temp.root() / "neu.txt"), "");
}

TEST_F(AtomicFileTest, AFailureWhileTheNewFileIsMadeKeepsTheOldOne) {
    write_file(target, "alt");
    EXPECT_THROW(atomic_file::replace(target,
                                      [](const std::filesystem::path& file) {
                                          // The half-written text goes to the path handed in, so
                                          // the target must still hold "alt" after the exception.
                                          write_file(file, "halb geschr");
                                          throw std::runtime_error("Datenträger voll");
                                      }),
                 std::runtime_error);
    EXPECT_EQ(read_file(target), "alt");
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST_F(AtomicFileTest, AFailedRenameKeepsWhatIsThereAndNamesTheTarget) {
    std::filesystem::create_directory(target); // a folder of that name cannot be replaced
    write_file(target / "inhalt.txt", "bleibt");
    try {
        atomic_file::write(target, "neu");
        FAIL() << "no error";
    } catch (const platform::OsError& error) {
        EXPECT_TRUE(
            std::string(error.what()).ends_with(": '" + platform::path_to_utf8(target) + "'"))
            << error.what();
    }
    EXPECT_EQ(read_file(target / "inhalt.txt"), "bleibt");
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

TEST_F(AtomicFileTest, ATemporaryFileLeftByAKilledWriteIsReplaced) {
    write_file(target, "alt");
    // Longer than the new text, so appending to the leftover or overwriting just its start would
    // leave some x behind.
    write_file(temporary, std::string(10'000, 'x'));
    atomic_file::write(target, "neu");
    EXPECT_EQ(read_file(target), "neu");
    EXPECT_FALSE(std::filesystem::exists(temporary));
}

} // namespace
