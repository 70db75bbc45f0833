// The act's texts are the expected Russian words in Windows-1251.
#include <gtest/gtest.h>

#include "qt/codepage_qt.h"
#include "resources/act_texts.h"

namespace {

// The constants hold Windows-1251 bytes while this source is UTF-8, so each one is decoded with
// ToUnicode and compared as UTF-8. Trailing spaces count: the title ends in one because the act
// number follows it directly, as in "№ 7".
TEST(ActTexts, DecodeToTheExpectedWords) {
    struct Case {
        const char* bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {kActTitle, "ПРИЕМО-СДАТОЧНЫЙ АКТ № "},
        {kActDatePrefix, "от "},
        {kHeaderGradeName, "Наименование лома"},
        {kHeaderGradeGost, "по ГОСТу 2787-75"},
        {kHeaderWeight, "Вес, кг"},
        {kHeaderGross, "брутто"},
        {kHeaderTare, "тары"},
        {kHeaderPercent, "Процент"},
        {kHeaderContamination, "засора"},
        {kLabelRecipient, "Ломополучатель"},
        {kLabelSupplier, "Поставщик"},
        {kLabelContract, "Номер договора на поставку"},
        {kLabelVehicle, "Гос. № автомашины"},
        {kSignReceived, "Получил"},
        {kSignHanded, "Сдал"},
        {kValueDash, "-   "},
        {kNoValueDash, "-"},
        {kSignatureRule, " ___________________________"},
    };
    for (const Case& c : cases) EXPECT_EQ(ToUnicode(c.bytes).toStdString(), c.utf8);
    // One leading space and 27 underscores, one byte each in Windows-1251.
    EXPECT_EQ(std::string(kSignatureRule).size(), 28u);
}

}  // namespace
