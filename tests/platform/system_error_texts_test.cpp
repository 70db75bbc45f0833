#include "resources/system_error_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

// The codes a save or an open gives read in Russian, whatever the locale; any other
// code keeps the C library's text.
TEST(SystemErrorTexts, FileErrorsInRussianOthersAsTheLibraryHasThem) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {EACCES, "Отказано в доступе: нет прав на этот файл или папку"},
        {ENOSPC, "На диске нет места"},
        {ENXIO, "Это не обычный файл (канал, сокет или устройство): записать его нельзя"},
        {EISDIR, "Это папка, а не файл"},
        {ENOENT, "Файл или папка не найдены"},
        {EROFS, "Диск доступен только для чтения"},
    };
    for (const auto& c : cases) EXPECT_EQ(SystemErrorText(c.code), c.text) << c.code;
    EXPECT_EQ(SystemErrorText(EDOM), std::strerror(EDOM));
    EXPECT_EQ(SystemErrorText(9999), std::strerror(9999));
}
