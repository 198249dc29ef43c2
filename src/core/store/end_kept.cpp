#include "core/store/end_kept.h"

namespace store {

EndKept::EndKept()
    : std::runtime_error("Ende gespeichert, wird übertragen, sobald der Team-Server wieder "
                         "erreichbar ist") {}

} // namespace store
