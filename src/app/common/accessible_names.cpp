#include "app/common/accessible_names.h"

#include <QAbstractItemView>
#include <QComboBox>

namespace app {
void name_combo(QComboBox* combo, const QString& name) {
    combo->setAccessibleName(name);
    combo->view()->setAccessibleName(name);
}
} // namespace app
