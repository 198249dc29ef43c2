// Key combinations for the whole desktop under Windows: RegisterHotKey for the thread, a
// combination held twice refused with the code the window names to the user, and a press sent
// through the system's input arriving as the message that the window waits for.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Not the window's own Ctrl+Alt+W, which the window tests running beside take.
constexpr platform::Hotkey CTRL_ALT_F9{platform::Hotkey::CONTROL | platform::Hotkey::ALT, 0x78};

// Presses and releases Ctrl+Alt+F9 through the system's input, then takes the thread's messages
// for a while: how many were presses of each id.
std::pair<int, int> press_and_count(int id, int other_id) {
    const WORD keys[] = {VK_CONTROL, VK_MENU, VK_F9};
    INPUT input[6] = {};
    for (int i = 0; i < 3; ++i) {
        input[i].type = INPUT_KEYBOARD;
        input[i].ki.wVk = keys[i];
        input[5 - i].type = INPUT_KEYBOARD;
        input[5 - i].ki.wVk = keys[i];
        input[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
    }
    EXPECT_EQ(SendInput(6, input, sizeof(INPUT)), 6u);
    std::pair<int, int> counted{0, 0};
    const ULONGLONG until = GetTickCount64() + 1000;
    MSG message;
    while (GetTickCount64() < until) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            counted.first += platform::is_hotkey_message(&message, id);
            counted.second += platform::is_hotkey_message(&message, other_id);
        }
        Sleep(10);
    }
    return counted;
}

TEST(WindowsHotkeyTest, AHeldCombinationIsRefusedAgainAndItsPressArrives) {
    ASSERT_TRUE(platform::hotkeys_available());
    platform::register_hotkey(1, CTRL_ALT_F9);
    try {
        platform::register_hotkey(2, CTRL_ALT_F9);
        ADD_FAILURE() << "the combination was taken twice";
    } catch (const platform::OsError& error) {
        EXPECT_EQ(error.code(), platform::ERROR_CODE_HOTKEY_TAKEN) << error.what();
    }
    // Another combination is free.
    platform::register_hotkey(2, {platform::Hotkey::CONTROL | platform::Hotkey::SHIFT, 0x7B});

    EXPECT_EQ(press_and_count(1, 2), std::make_pair(1, 0));

    platform::unregister_hotkey(1);
    platform::unregister_hotkey(2);
    // An id that holds nothing is no error.
    platform::unregister_hotkey(3);
    EXPECT_EQ(press_and_count(1, 2), std::make_pair(0, 0));
    // Given back, the combination can be taken again.
    platform::register_hotkey(3, CTRL_ALT_F9);
    platform::unregister_hotkey(3);
}

} // namespace
