/*
 * Turns a system error code into text for the operator. A table of Russian texts is searched
 * first, and the C library's message serves for codes not in it, so an unknown code still gets a
 * text.
 */
#include "resources/system_error_texts.h"

#include <cerrno>
#include <cstring>

namespace {

// Codes are written as errno macros because their numeric values differ between platforms. The
// texts are literals, so entries own nothing.
struct ErrorText {
    int code;
    const char* text;
};

// clang-format off
constexpr ErrorText kTexts[] = {
    {EPERM,        "Операция не разрешена"},
    {ENOENT,       "Файл или папка не найдены"},
    {EINTR,        "Операция прервана"},
    {EIO,          "Ошибка ввода-вывода на диске"},
    {ENXIO,        "Это не обычный файл (канал, сокет или устройство): записать его нельзя"},
    {EAGAIN,       "Файл занят, попробуйте ещё раз"},
    {ENOMEM,       "Недостаточно памяти"},
    {EACCES,       "Отказано в доступе: нет прав на этот файл или папку"},
    {EBUSY,        "Файл или устройство заняты"},
    {EEXIST,       "Файл уже существует"},
    {EXDEV,        "Файл нельзя перенести на другой диск"},
    {ENOTDIR,      "Часть пути не является папкой"},
    {EISDIR,       "Это папка, а не файл"},
    {EINVAL,       "Недопустимый параметр"},
    {ENFILE,       "Открыто слишком много файлов"},
    {EMFILE,       "Открыто слишком много файлов"},
    {ETXTBSY,      "Файл занят другой программой"},
    {EFBIG,        "Файл больше допустимого размера"},
    {ENOSPC,       "На диске нет места"},
    {EROFS,        "Диск доступен только для чтения"},
    {ENAMETOOLONG, "Слишком длинное имя файла"},
    {ELOOP,        "В пути слишком много символических ссылок"},
    {EDQUOT,       "Превышена дисковая квота"},
    {ESTALE,       "Файл на сетевом диске больше недоступен"},
    {ETIMEDOUT,    "Время ожидания истекло"},
};
// clang-format on

}  // namespace

std::string SystemErrorText(int code) {
    for (const ErrorText& e : kTexts) {
        if (e.code == code) return e.text;
    }
    // This relies on the GNU strerror_r, which returns a char pointer that need not point into
    // buffer; hence the returned pointer is used, not buffer. The std::string copies the text
    // before buffer goes out of scope.
    char buffer[256];
    return strerror_r(code, buffer, sizeof buffer);
}
