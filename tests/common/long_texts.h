#pragma once
// Texts longer than their place on the act, shared by the drawing, preview, printing
// and act tests (UTF-8).

namespace longtexts {

// A supplier's full legal name of 95 characters: wider than the value's room on every
// page, but legible when condensed.
inline constexpr const char kLegalName[] =
    "Общество с ограниченной ответственностью \"Северо-Западная компания по переработке "
    "лома металла\"";

}  // namespace longtexts
