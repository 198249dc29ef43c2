#include "app/reports_page.h"

#include "app/main_window.h"

ReportsPage::ReportsPage(MainWindow* window) : window_(window) {}
