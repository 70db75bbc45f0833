#pragma once
// The act number as Nmb in section [Common] of skravel.prm, held in
// ShellState::nextActNumber while the program runs.
#include "program/act_numbers.h"

struct Program;
class ActRegister;

class SettingsNumbers final : public ActNumbers {
public:
    explicit SettingsNumbers(Program& p) : p_(p) {}

    std::uint32_t Peek() const override;
    bool Set(std::uint32_t number) override;
    // The register's entry and everything `record` writes in the settings file (the
    // register's seal, a grown grade list) and Nmb in one replacement of
    // skravel.prm. The register commits first: a run that ends before the
    // replacement leaves the register one entry ahead of its seal, and Recover then
    // goes past the number that entry took.
    Taken Take(const std::function<bool(std::uint32_t number)>& record) override;

    // Nmb as start-up reads it: the number the next act gets (1 without the key).
    void Load();
    // After the register is open: a run that ended between the register's commit
    // and the settings file's replacement left the number it took unsaved; the next
    // act gets the one after it.
    void Recover(ActRegister& reg);
    // Nmb written now (the exit); 0 or the errno of the failure.
    int Save();

private:
    Program& p_;
};
