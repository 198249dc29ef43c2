// Ends a program once the first paint of its main list or table has been delivered, for timing a
// start as a whole process up to what its user first sees. A bench program installs it from a start-up function of Qt
// (Q_COREAPP_STARTUP_FUNCTION), so the program under test starts exactly as it always does. A
// dialog that comes up meanwhile, such as the question about sessions without an end, is
// answered with Cancel once it is shown; the time up to its showing counts.
#pragma once

#include "private_memory.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

class FirstPaintExit : public QObject {
public:
    // `is_target` picks the view whose viewport's first paint ends the program.
    explicit FirstPaintExit(std::function<bool(const QAbstractItemView&)> is_target)
        : QObject(qApp), is_target_(std::move(is_target)) {
        since_application_.start();
        qApp->installEventFilter(this);
    }

    // Installs the filter for views of that class outside dialogs.
    template <class View> static void install() {
        new FirstPaintExit([](const QAbstractItemView& view) {
            return qobject_cast<const View*>(&view) && !qobject_cast<QDialog*>(view.window());
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QDialog*>(watched)) {
                ++dialogs_;
                QTimer::singleShot(0, dialog, &QDialog::reject);
            }
        } else if (event->type() == QEvent::Paint && !painted_) {
            const auto* view = qobject_cast<const QAbstractItemView*>(watched->parent());
            if (view && view->viewport() == watched && is_target_(*view)) {
                painted_ = true;
                // Runs once this paint is done and ends the process there: what the program goes
                // on with beside its window, such as the day's backup, is not waited for.
                QTimer::singleShot(0, qApp, [this] {
                    std::fprintf(stderr,
                                 "first paint %lld ms after the application, %d dialogs, "
                                 "private memory %ld kB\n",
                                 static_cast<long long>(since_application_.elapsed()), dialogs_,
                                 private_memory_kb());
                    std::fflush(stderr);
                    std::_Exit(0);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(const QAbstractItemView&)> is_target_;
    QElapsedTimer since_application_;
    bool painted_ = false;
    int dialogs_ = 0;
};
