#include "app/common/desktop_keyring.h"

void use_desktop_keyring() {}
