#include "app/common/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace app {

namespace {

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel && event->type() != QEvent::Polish) {
            return false;
        }
        auto* field = qobject_cast<QWidget*>(watched);
        if (!field ||
            !(qobject_cast<QAbstractSpinBox*>(field) || qobject_cast<QComboBox*>(field))) {
            return false;
        }
        // Qt gives such a field the focus under a turning wheel; a click or Tab still does.
        if (event->type() == QEvent::Polish) {
            if (field->focusPolicy() == Qt::WheelFocus) {
                field->setFocusPolicy(Qt::StrongFocus);
            }
            return false;
        }
        if (field->hasFocus()) {
            return false;
        }
        // The page around it scrolls instead.
        for (QWidget* around = field->parentWidget(); around; around = around->parentWidget()) {
            if (auto* page = qobject_cast<QAbstractScrollArea*>(around)) {
                QCoreApplication::sendEvent(page->viewport(), event);
                break;
            }
        }
        return true;
    }
};

} // namespace

void guard_wheel_over_unfocused_fields() {
    static bool installed = false;
    if (installed || !qApp) {
        return;
    }
    installed = true;
    qApp->installEventFilter(new WheelGuard(qApp));
}

} // namespace app
