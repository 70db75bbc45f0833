#pragma once
// "Аннулировать акт" and "Исправить" of the register window, without naming the
// window system. An annulled act stays in the register, out of the summaries; it is
// never again printed or saved as PDF as a valid act, and "Исправить" prepares a new
// act (with a new number) from its data, recorded as replacing it.
#include <cstdint>
#include <functional>

struct ActImage;
struct Program;

// True, with the operator told why (REGNOTE), when act `entry` is annulled: it is
// then not to be printed or saved as a valid act.
bool RefuseAnnulledAct(Program& p, std::int64_t entry);

// True, told as above, when `image` (read back from an act file, say) is an act the
// register holds as annulled.
bool RefuseAnnulledImage(Program& p, const ActImage& image);

// REGANNUL for act `entry`: a reason must be typed; the register records the
// annulment, and the act leaves the main window if it is shown there. True when the
// act was annulled; a refusal is told (REGNOTE).
bool AnnulActWithReason(Program& p, std::int64_t entry);

// Annulled act `entry`'s data into the input dialog for a new act: "Подготовить для
// печати" gives it the next number and the register records it as replacing the
// annulled one. An act in force is refused (REGNOTE). `leave` is called once the act
// is taken, before the dialog opens. False when no act was prepared.
bool CorrectAnnulledAct(Program& p, std::int64_t entry, const std::function<void()>& leave = {});
