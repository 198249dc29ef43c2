#include "app/customers_page.h"

#include "app/main_window.h"

CustomersPage::CustomersPage(MainWindow* window) : window_(window) {}

void CustomersPage::reload_tags() {}

void CustomersPage::refresh() {}
