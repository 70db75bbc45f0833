/*
 * Looks up a dialog template by exact, case-sensitive name; the first match in group order wins.
 */
#include "resources/dialog_template.h"

const DialogTemplate* FindDialogTemplate(std::string_view name) {
    for (auto group : {ShellDialogs(), ActDialogs(), PrintDialogs(), ActFileDialogs(), OfficeDialogs(),
                       RegisterDialogs()}) {
        // By reference, so the address returned is the table's own entry, not a loop copy.
        for (const DialogTemplate& t : group) {
            if (t.name == name) return &t;
        }
    }
    return nullptr;
}
