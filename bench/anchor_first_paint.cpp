// The anchor of the start-up: plain Qt with the program's style sheet, one window with a list of
// the same customer query (anchor_window.h), ended after the list's first paint.
// Usage: APPDATA=FOLDER anchor_first_paint
#include "anchor_window.h"
#include "first_paint_exit.h"
#include "program_style.h"

#include <QApplication>
#include <QListWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstPaintExit::install<QListWidget>();
    load_program_style(app);
    AnchorWindow window;
    window.show();
    return QApplication::exec();
}
