/*
 * Takes one act file into the register, or tells why not. ImportActFile reads the image, then asks
 * in turn whether the register holds it, whether ActImageFault finds a bad value and whether its
 * number is taken in that year; the first obstacle ends the import before anything is recorded.
 * Each outcome writes *message, so the pointer must not be null.
 */
#include "register/act_import.h"

#include "act/act_image.h"
#include "act/entry_checks.h"
#include "actfile/file_io.h"
#include "register/register_entry.h"
#include "register/text_utf8.h"
#include "resources/register_texts.h"

std::string ActImageFault(const ActImage& image) {
    const std::string dateText(TextOrEmpty(image, ReadU32(image, kImageDateText)));
    const RegisterDay day = DayFromDateText(dateText);
    // The day is a number of the form yyyymmdd: 20230231 splits into year 2023, month 2 and day
    // 31, which is more than February's 28 and so refused.
    if (day == 0 ||
        static_cast<int>(day % 100) > DaysInMonth(static_cast<int>(day / 10000), static_cast<int>(day / 100 % 100)))
        return FillText(kImportBadDate, {Utf8From1251(dateText)});
    if (ReadU32(image, kImageActNumber) == 0) return kImportNoNumber;
    const std::uint32_t rows = ImageRowCount(image);
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::string n = std::to_string(r + 1);
        const std::uint32_t gross = ReadU32(image, ImageRowField(r, kRowGross));
        const std::uint32_t tare = ReadU32(image, ImageRowField(r, kRowTare));
        const std::uint32_t contamination = ReadU32(image, ImageRowField(r, kRowContamination));
        if (TextOrEmpty(image, ReadU32(image, ImageRowField(r, kRowGrade))).empty())
            return FillText(kImportNoGrade, {n});
        if (gross == 0 || gross > kMaxGross)
            return FillText(kImportBadGross, {n, std::to_string(gross), std::to_string(kMaxGross)});
        // A tare of 0 passes as none given. Gross has been checked above, so the comparison has a
        // valid limit: with gross 5000, a tare of 5000 is refused.
        if (tare != 0 && (tare < kMinTare || tare >= gross))
            return FillText(kImportBadTare, {n, std::to_string(tare), std::to_string(gross)});
        if (contamination == 0 || contamination > kMaxContamination)
            return FillText(kImportBadContamination,
                            {n, std::to_string(contamination), std::to_string(kMaxContamination)});
    }
    return {};
}

ActImportResult ImportActFile(ActRegister& reg, const std::string& path, const std::string& name,
                              const LocalDateTime& moment, std::string* message,
                              const SameNumberQuestion& allowSameNumber) {
    ActImage image;
    if (!ReadActFile(path, image)) {
        *message = FillText(kCliImportBadFile, {name});
        return ActImportResult::BadFile;
    }
    const std::uint32_t actNumber = ReadU32(image, kImageActNumber);
    const std::string number = std::to_string(actNumber);
    // Asked before the values are checked, so an act already kept is reported as known even if its
    // values would be refused.
    if (reg.ContainsImage(image)) {
        *message = FillText(kCliImportKnown, {name, number});
        return ActImportResult::Known;
    }
    if (const std::string fault = ActImageFault(image); !fault.empty()) {
        *message = FillText(kCliImportRefused, {name, fault});
        return ActImportResult::Refused;
    }
    const RegisterDay day = DayFromDateText(std::string(TextOrEmpty(image, ReadU32(image, kImageDateText))));
    RegisterAct earlier;
    // ActImageFault has ruled out day 0, so the division gives a real year, 20240315 giving 2024.
    // The question is put only when an earlier act was found.
    if (reg.FindNumber(actNumber, static_cast<int>(day / 10000), &earlier) &&
        !(allowSameNumber && allowSameNumber(earlier))) {
        *message = FillText(kCliImportSameNumber, {name, number, earlier.dateText});
        return ActImportResult::SameNumber;
    }
    if (!reg.RecordAct(RegisterEntryKind::Imported, image, std::string(), moment, name)) {
        *message = FillText(kCliImportFailed, {name, reg.LastError()});
        return ActImportResult::Failed;
    }
    *message = FillText(kCliImportAdded, {name, number});
    // The act is recorded by now; a notice only adds a second line to the message and changes the
    // result.
    if (const std::string notice = reg.TakeNotice(); !notice.empty()) {
        *message += "\n" + notice;
        return ActImportResult::AddedTold;
    }
    return ActImportResult::Added;
}
