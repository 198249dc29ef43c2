// The mouse wheel scrolls the page it turns over: a spin box or drop-down it passes changes its
// value only once it has the focus (clicked or tabbed into), since the settings store a change
// at once and a scrolled page must not change the rounding or a rate on its way.
#pragma once

namespace app {

// Installs the guard for the whole application, once however often it is called.
void guard_wheel_over_unfocused_fields();

} // namespace app
