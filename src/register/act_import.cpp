#include "register/act_import.h"

#include "act/act_image.h"
#include "actfile/file_io.h"
#include "register/text_utf8.h"
#include "resources/register_texts.h"

ActImportResult ImportActFile(ActRegister& reg, const std::string& path, const std::string& name,
                              const LocalDateTime& moment, std::string* message) {
    ActImage image;
    if (!ReadActFile(path, image)) {
        *message = FillText(kCliImportBadFile, {name});
        return ActImportResult::BadFile;
    }
    const std::string number = std::to_string(DecodeAct(image).number);
    if (reg.ContainsImage(image)) {
        *message = FillText(kCliImportKnown, {name, number});
        return ActImportResult::Known;
    }
    if (!reg.RecordAct(RegisterEntryKind::Imported, image, std::string(), moment, name)) {
        *message = FillText(kCliImportFailed, {name, reg.LastError()});
        return ActImportResult::Failed;
    }
    *message = FillText(kCliImportAdded, {name, number});
    return ActImportResult::Added;
}
