// The desktop's keyring as the keeper of the vault's key, where the system has one.
#pragma once

// Linux: hands the vault's key to the Secret Service of the session bus (GNOME Keyring,
// KWallet), the key file staying the fallback while none answers. Windows: nothing, DPAPI keeps
// its own keys.
void use_desktop_keyring();
