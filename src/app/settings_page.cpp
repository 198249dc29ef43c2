#include "app/settings_page.h"

#include "app/main_window.h"

SettingsPage::SettingsPage(MainWindow* window) : window_(window) {}
