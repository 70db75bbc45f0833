#pragma once
// The names of the dialog templates, listed once. A name handed to the Ui is a
// TemplateName, checked against this list when the program is built: a misspelt name
// does not compile. Every template's name is in the list (checked where each group
// of templates is defined), and every name has its template (checked by a test).
#include <string_view>

// clang-format off
inline constexpr std::string_view kTemplateNames[] = {
    // act input
    "INPUTBOX", "BRLIMIT", "TALIMIT", "ZLIMIT", "REFUSE", "REFUSETAB", "NOROOM", "TOOLONG",
    // act input with a scale
    "INPUTSCALE", "SCALENOTE", "TERRITORY", "TERRNOTE",
    // act files
    "APPEND", "TRANSFER", "NORESTORE",
    // office
    "RECIPIENT", "LISTEDIT", "LISTDELETE", "LISTDUPLICATE",
    // shell
    "NMBNOTSAVED", "ALREADYRUN", "NOSTARTDIR", "DOUBLERUN", "NEWNUMBER", "ABOUTBOX",
    // printing
    "PSELECT", "NOPSELECTED", "SETPRINTER", "PRINTDIALOG", "PRINTFAIL", "PRINTSENT",
    // the register and its window
    "REGFAIL", "REGOPEN", "REGNUMBER", "REGIMPORT", "REGREAD", "REGIMPORTNUMBER", "REGOWNFILE", "REGSEAL",
    "REGANNUL", "REGNOTE", "REGDERIVED",
    // the shared register
    "SHAREDNUMBER", "REGSERVER",
};
// clang-format on

constexpr bool IsTemplateName(std::string_view name) {
    for (std::string_view n : kTemplateNames) {
        if (n == name) return true;
    }
    return false;
}

// Every template of a group has a listed name.
template <typename Group>
constexpr bool AllTemplatesNamed(const Group& group) {
    for (const auto& t : group) {
        if (!IsTemplateName(t.name)) return false;
    }
    return true;
}

// The name of a dialog template, known to be one of kTemplateNames.
class TemplateName {
public:
    // A name that is not in the list is not a constant expression: the build fails here.
    consteval TemplateName(const char* name) : name_(name) {
        if (!IsTemplateName(name_)) throw "no dialog template has this name";
    }
    // The tests' own templates (QtUi::AddTemplates), found at run time.
    static constexpr TemplateName Unchecked(std::string_view name) { return TemplateName(name, 0); }

    constexpr std::string_view View() const { return name_; }
    constexpr operator std::string_view() const { return name_; }

private:
    constexpr TemplateName(std::string_view name, int) : name_(name) {}
    std::string_view name_;
};
