#pragma once
// The save and open file dialogs of the act file commands, as the program sees
// them. The platform layer implements FileChooser; tests give their own.
#include <string>
#include <vector>

// Flags of the dialog record (the values of the Windows OFN_ flags they stand for).
enum FileDialogFlag : unsigned {
    kFdOverwritePrompt = 0x00002,   // ask before an existing file is replaced
    kFdAllowMultiSelect = 0x00200,  // open: several files can be chosen at once
    kFdHideReadOnly = 0x00004,      // no read-only check box
    kFdPathMustExist = 0x00800,     // the folder of the typed name must exist
    kFdFileMustExist = 0x01000,     // only existing files can be chosen
    kFdNoNetworkButton = 0x20000,   // no network button
};

struct FileDialogRecord {
    const char* title = "";          // Windows-1251
    const char* filterName = "";     // Windows-1251 description of the one filter
    const char* filterPattern = "";  // its pattern, e.g. "*._am"
    const char* defaultExt = "";     // added to a chosen name that has no extension
    std::string initialDir;          // native path: the folder the dialog opens in
    unsigned flags = 0;
    // In: the proposed file name (empty: none). Out: the chosen file's native path.
    std::string fileName;
    // Out: the chosen path as Windows-1251 text, for messages.
    std::string displayName;
    // Out, with kFdAllowMultiSelect: every chosen file (the first is fileName above).
    std::vector<std::string> fileNames, displayNames;
};

// The chosen file as the operator is told of it: its display name, else its path.
inline const std::string& ShownName(const FileDialogRecord& record) {
    return record.displayName.empty() ? record.fileName : record.displayName;
}

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Run the save or the open dialog; true with the chosen file in the record,
    // false when the operator cancelled or the dialog failed.
    virtual bool ChooseSaveFile(FileDialogRecord& record) = 0;
    virtual bool ChooseOpenFile(FileDialogRecord& record) = 0;
};
