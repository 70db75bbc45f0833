#pragma once
// INPUTBOX, the dialog in which the operator fills in the draft: supplier, contract
// and vehicle at the top, the row editor (CurrentRow) in its group, the read-only
// table of the five rows below it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui.h"
#include "resources/ids.h"

struct Program;
struct StringList;

// A list as a combo's entries, read where the list holds them.
class ListItems final : public ItemTexts {
public:
    const StringList* list = nullptr;
    std::size_t Count() const override;
    std::string_view At(std::size_t i) const override;
};

// Longest text taken from a combo or the contract field; texts of the table cells
// and the number fields are carried over in their first 19 characters.
constexpr std::size_t kMaxFieldText = 255;
constexpr std::size_t kMaxCellText = 19;

// One opening of the dialog.
struct InputSession {
    explicit InputSession(Program& program) : p(program) {}
    Program& p;
    // Per combo (supplier, vehicle, grade): the operator changed the edit field's text
    // since its value was last taken.
    std::uint8_t typed[3] = {};
    // Set while a handler runs that may open a notice; focus losses caused by the
    // notice itself are not taken as the operator's.
    int busy = 0;
    // What the three combos show (supplier, vehicle, grade).
    ListItems shown[3];
    // With a scale configured: the open dialog, whose reading line follows the scale.
    DialogHost* scaleHost = nullptr;
    // The chosen vehicle's last tare (kg, 0: none), which F6 takes into the tare field.
    std::uint32_t storedTare = 0;
    const char* recalledVehicle = nullptr;  // the vehicle storedTare belongs to
    // The chosen vehicle's first weighing waiting on the territory (entry 0: none),
    // and the one F7 took into the act, closed when the act is prepared.
    std::int64_t waitingEntry = 0;
    std::uint32_t waitingGross = 0;
    std::int64_t takenWeighing = 0;
    // Opened for "Первое взвешивание": the keyboard starts in the vehicle field.
    bool firstWeighing = false;
};

// The template of the dialog: INPUTSCALE (with the reading line) when a scale is
// configured, else INPUTBOX.
TemplateName InputTemplateName(const Program& p);

// The dialog procedure (returns true for a handled event).
bool InputDialogProc(InputSession& s, DialogHost& dialog, const DialogEvent& ev);

// The inner operations.
void FillDialog(InputSession& s, DialogHost& dialog);
void LoadRow(InputSession& s, DialogHost& dialog, std::uint32_t n);
void CommitRow(InputSession& s, DialogHost& dialog);
void EnterRow(InputSession& s, DialogHost& dialog);
void ClearRow(InputSession& s, DialogHost& dialog);
// True: go on; false: stay on the row.
bool ConfirmLeaveRow(InputSession& s, DialogHost& dialog);
// direction < 0: previous row, otherwise the next one.
void StepRow(InputSession& s, DialogHost& dialog, int direction);
void TakeComboText(InputSession& s, DialogHost& dialog, int comboId, Notify code);
void TakeContract(InputSession& s, DialogHost& dialog);
void PrepareForPrint(InputSession& s, DialogHost& dialog);
// The scale's reading on its line (with a scale configured).
void ShowScaleReading(InputSession& s, DialogHost& dialog);
// F9: the scale's stable weight into weight field `focusId` (gross or tare), else into
// an empty gross, else into the tare; then the field's check. Refused with a notice.
void TakeScaleWeight(InputSession& s, DialogHost& dialog, int focusId);
// With a scale configured: the chosen vehicle's last act fills an empty supplier and
// contract, and its last tare is shown beside the tare field.
void RecallChosenVehicle(InputSession& s, DialogHost& dialog);
// F6: the vehicle's stored tare into the tare field, then the field's check.
bool TakeStoredTare(InputSession& s, DialogHost& dialog);
// F8 "Первое взвешивание": the stable weight on the scale kept in the register as the
// chosen vehicle's first weighing (with the supplier and the row's grade).
void RecordFirstWeighing(InputSession& s, DialogHost& dialog);
// F7: the vehicle's waiting first-weighing gross into the gross field.
bool TakeWaitingGross(InputSession& s, DialogHost& dialog);
// Latin letters that look like plate letters (A B E K M H O P C T Y X, either case)
// as their Cyrillic twins; Windows-1251 bytes.
std::string CyrillicPlate(std::string_view cp1251);
// Equal ignoring letter case and the difference between look-alike letters.
bool EqualUpToLookAlikes(std::string_view a, std::string_view b);
