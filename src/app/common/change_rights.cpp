#include "app/common/change_rights.h"

#include "core/store/data_store.h"

#include <exception>

namespace app {

bool may_change() {
    try {
        return store::current().can_change();
    } catch (const std::exception&) {
        return true;
    }
}

} // namespace app
