// The system's lock on a file under Windows: LockFileEx on a byte beyond the content, so that
// others read the holder's record, and no sharing for deletion, so that the file stays put.
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <windows.h>

using testing_support::read_file;
using testing_support::TempDataDir;

namespace {

TEST(WindowsFileLockTest, AHeldFileIsReadableButNeitherLockableNorDeletable) {
    TempDataDir temp;
    const auto file = temp.root() / "wartorium.lock";
    {
        const auto held = platform::try_lock_file(file);
        ASSERT_TRUE(held);
        held->write("computer=A-LONGER-NAME\nprocess=1\n");
        held->write("computer=B\nprocess=2\n");

        EXPECT_FALSE(platform::try_lock_file(file)) << "a second handle took the lock";
        EXPECT_EQ(read_file(file), "computer=B\nprocess=2\n");
        EXPECT_FALSE(DeleteFileW(file.c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    EXPECT_TRUE(platform::try_lock_file(file)) << "the lock outlived its handle";
}

TEST(WindowsFileLockTest, TheComputerIsNamedWithoutTrailingZeros) {
    const std::string name = platform::computer_name();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(name.find('\0'), std::string::npos) << name.size();
}

} // namespace
