// Dialogs of the act files: the notice NORESTORE of a refused restore.
#include "resources/dialog_names.h"
#include "resources/dialog_template.h"
#include "resources/ids.h"

namespace {

// clang-format off
constexpr ControlTemplate kNoRestore[] = {
    {-1,    ControlKind::CenterText,  10, 10, 160, 28,
     "Восстановление документа из данного файла невозможно, так как он имеет недопустимую длину или неверный формат.", 0},
    {kIdOk, ControlKind::PushButton,  50, 48,  80, 14, "Принято к сведению", kTabStop},
};

constexpr DialogTemplate kActFileDialogs[] = {
    {"NORESTORE", "    Восстановление отменяется", "Courier New Cyr", 10, 0, 0, 180, 76,
     kDlgCentered | kDlgModalFrame | kDlgNoSysMenu, kNoRestore},
};
// clang-format on

static_assert(AllTemplatesNamed(kActFileDialogs), "a template whose name is not in kTemplateNames");

}  // namespace

std::span<const DialogTemplate> ActFileDialogs() { return kActFileDialogs; }
