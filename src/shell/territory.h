#pragma once
// TERRITORY, "На территории": the trucks weighed on arrival that wait for their second
// weighing (vehicle, supplier, grade, time, gross), newest last; a truck is taken off
// the list with a reason ("Снять с учета").
#include <vector>

#include "platform/ui.h"
#include "program/act_register.h"

struct Program;

struct TerritoryList {
    Program& p;
    std::vector<RegisterWeighing> shown;  // in the list's order
};

bool TerritoryProc(TerritoryList& t, DialogHost& host, const DialogEvent& ev);
// The list's line of a weighing (Windows-1251).
std::string TerritoryLine(const RegisterWeighing& w);
