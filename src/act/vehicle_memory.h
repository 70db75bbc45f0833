#pragma once
// What the register remembers of a vehicle: the supplier and contract of its last
// act, and its last tare with that act's day. With a scale configured, choosing the
// vehicle in the input dialog fills an empty supplier and contract from it and shows
// the tare beside the tare field, where F6 takes it.
#include <cstdint>
#include <string>

#include "program/act_register.h"

struct Program;

struct VehicleMemory {
    bool found = false;
    std::string supplier, contract;  // Windows-1251; may be empty
    std::uint32_t tare = 0;          // kg; 0: none kept
    RegisterDay tareDay = 0;
};

// The newest act of exactly this vehicle (Windows-1251) in the program's register;
// found is false without a register or such an act.
VehicleMemory RecallVehicle(Program& p, const std::string& vehicle);
