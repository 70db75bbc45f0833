#include "render/preview.h"

#include "shell/program.h"

void ComputeScreenPage(Program&, std::uint32_t, std::uint32_t) {}
void BuildPreview(Program&) {}
void DiscardPreview(Program&) {}
