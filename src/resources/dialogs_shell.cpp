#include "resources/dialog_template.h"

std::span<const DialogTemplate> ShellDialogs() { return {}; }
