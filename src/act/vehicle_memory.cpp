/*
 * Looks a vehicle up in the act register and hands back what its newest matching act holds. Query
 * supplies pages of candidates, and Fetch then reads the chosen act whole for its rows. The
 * register is compared in UTF-8, while the result goes back in Windows-1251.
 */
#include "act/vehicle_memory.h"

#include <vector>

#include "platform/cp1251_utf8.h"
#include "program/program.h"

namespace {

// Acts looked at for the vehicle, newest first: its search also finds other fields
// that contain the plate.
constexpr std::uint32_t kPage = 32;
// 256 / 32 makes at most 8 queries; a match further back than that counts as not found.
constexpr std::uint32_t kMostLooked = 256;

}  // namespace

VehicleMemory RecallVehicle(Program& p, const std::string& vehicle) {
    VehicleMemory out;
    ActRegister* reg = p.platform.actRegister;
    if (reg == nullptr || vehicle.empty()) return out;
    const std::string plate = Utf8From1251(vehicle);
    RegisterFilter filter;
    filter.search = plate;
    for (std::uint32_t offset = 0; offset < kMostLooked; offset += kPage) {
        const std::vector<RegisterAct> acts = reg->Query(filter, offset, kPage);
        for (const RegisterAct& a : acts) {
            if (a.vehicle != plate) continue;
            RegisterAct full;
            // A failed read ends the search with found still false; no older act is tried instead.
            if (!reg->Fetch(a.entry, &full, nullptr)) return out;
            out.found = true;
            out.supplier = Cp1251FromUtf8(full.supplier);
            out.contract = Cp1251FromUtf8(full.contract);
            for (const RegisterRow& r : full.rows) {
                // The first row with a tare wins. If none has one, tare and tareDay stay 0, even
                // where an older act holds a tare.
                if (r.tare == 0) continue;
                out.tare = r.tare;
                out.tareDay = full.day;
                break;
            }
            return out;
        }
        if (acts.size() < kPage) break;
    }
    return out;
}
