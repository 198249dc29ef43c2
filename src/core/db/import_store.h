// Writing an import's form into the address book: one transaction, after a backup.
#pragma once

#include "core/importing/import_form.h"

#include <filesystem>
#include <vector>

namespace db {

enum class ExistingCustomers {
    // A customer of the same name and company (case and surrounding blanks aside) gains the
    // form's connections it does not have yet, of the same kind and address (case and blanks
    // aside); its own fields stay.
    Complete,
    // "immer neu anlegen": every customer of the form is created.
    AlwaysNew,
};

struct ImportOutcome {
    int created = 0;
    // Customers already in the address book that the form's customers were matched with.
    int completed = 0;
    int connections = 0;
    // What the form left out, then the connections existing customers had already.
    std::vector<importing::Skipped> skipped;
    // The copy made before; restoring it undoes the import.
    std::filesystem::path backup;
};

// Makes the backup "vor_import_…" in `backup_folder`, then writes the whole form in one
// transaction: a failure saves nothing.
ImportOutcome write_import(const importing::Form& form, ExistingCustomers existing,
                           const std::filesystem::path& backup_folder);

} // namespace db
