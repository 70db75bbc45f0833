// The notices and questions of act preparation as their templates hold them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/dialog_names.h"
#include "resources/dialog_template.h"

// Checks dialog templates as plain data, without opening a window. The first test looks up nine
// notices and questions by name, walks the controls of each once to collect its texts and buttons,
// and compares them with a table of expected values. The second goes from the list of names to the
// template groups and counts matches itself, because a lookup that returns one template cannot
// reveal a duplicate.
TEST(ActDialogs, CaptionsTextsButtonsSizesPlacement) {
    // clang-format off
    const struct {
        const char* name;
        // Compared character by character, so the leading spaces of some captions count.
        const char* caption;
        int cx, cy;
        bool leftEdge;  // at the screen's left edge, 100 units from the top; else centred
        bool sizable;
        // Only LeftText controls, in template order; TOOLONG has two, one on each side of the
        // field it names.
        std::vector<std::string> texts;
        // The number is the control id, which need not rise down the dialog: TRANSFER lists 2
        // above 1.
        std::vector<std::pair<int, std::string>> buttons;  // in order, upper first
    } cases[] = {
        {"BRLIMIT", "    Неверное значение", 180, 88, true, false,
         {"Введенное Вами значение веса брутто превышает максимально допустимую величину.",
          "Будет установлено максимально допустимое значение веса брутто."},
         {{1, "Принято к сведению"}}},
        {"TALIMIT", "    Неверное значение", 180, 88, true, false,
         {"Введенный Вами вес тары либо выходит за пределы допустимых значений, либо  эта величина не меньше веса брутто.",
          "Вес тары будет скорректирован."},
         {{1, "Принято к сведению"}}},
        {"ZLIMIT", "    Неверное значение", 180, 88, false, false,
         {"Введенное Вами значение процента засора превышает максимально допустимую величину.",
          "Будет установлено максимально допустимое значение процента засора."},
         {{1, "Принято к сведению"}}},
        {"REFUSE", "    Недостаточно информации", 180, 68, false, false,
         {"Невозможно поместить данную строку в таблицу, так как в ней отсутствуют некототые данные."},
         {{1, "Всё ясно"}}},
        {"REFUSETAB", "    Недостаточно информации", 180, 80, false, false,
         {"Подготовка акта для печати невозможна из-за отсутствия сведений о поставщике или отсутствия заполненных строк в таблице."},
         {{1, "Всё ясно"}}},
        {"NOROOM", "    Недостаточно места", 180, 80, false, false,
         {"Подготовка акта для печати невозможна: названия и номера слишком длинны и не помещаются в акте. Сократите их и повторите подготовку."},
         {{1, "Всё ясно"}}},
        {"TOOLONG", "    Недостаточно места", 180, 92, false, false,
         {"Подготовка акта для печати невозможна: текст поля",
          "слишком длинен и не поместится в акте даже сжатым вдвое. Сократите его и повторите подготовку."},
         {{1, "Всё ясно"}}},
        {"APPEND", "Ваш выбор?", 190, 96, false, true,
         {"Была начата подготовка информации в текущей строке, но она не была завершена.  Проигнорировать подготовленную информацию или же Вы  продолжите подготовку строки таблицы?"},
         {{1, "Проигнорировать информацию"}, {2, "Продолжить подготовку"}}},
        {"TRANSFER", "Ваш выбор?", 170, 96, false, true,
         {"Подготовленная Вами строка информации не была сохранена в таблице. Проигнорировать подготовленную информацию или записать ее в таблицу?"},
         {{2, "Записать строку в таблицу"}, {1, "Проигнорировать информацию"}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogTemplate* t = FindDialogTemplate(c.name);
        // An assertion, since the pointer is dereferenced next; a missing template ends the whole
        // test, and later cases do not run.
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->caption, c.caption);
        EXPECT_STREQ(t->font, "Courier New Cyr");
        EXPECT_EQ(t->pointSize, 10);
        EXPECT_EQ(t->cx, c.cx);
        EXPECT_EQ(t->cy, c.cy);
        EXPECT_EQ((t->style & kDlgCentered) != 0, !c.leftEdge);
        // Coordinates are compared only here; for a centred dialog x and y are left unchecked.
        if (c.leftEdge) {
            EXPECT_EQ(t->x, 0);
            EXPECT_EQ(t->y, 100);
        }
        EXPECT_EQ((t->style & kDlgSizable) != 0, c.sizable);
        std::vector<std::string> texts;
        std::vector<std::pair<int, std::string>> buttons;
        // Below any valid coordinate, so a first button at y 0 would still pass the strict
        // comparison.
        int lastButtonY = -1;
        for (const ControlTemplate& ctl : t->controls) {
            // A control may touch the dialog's edge but not cross it: in a dialog 180 wide, x 10
            // with cx 170 passes and cx 171 fails.
            EXPECT_LE(ctl.x + ctl.cx, t->cx);
            EXPECT_LE(ctl.y + ctl.cy, t->cy);
            if (ctl.kind == ControlKind::LeftText) texts.emplace_back(ctl.text);
            if (ctl.kind == ControlKind::PushButton) {
                buttons.emplace_back(ctl.id, ctl.text);
                // Strictly greater, so two buttons side by side fail as well.
                EXPECT_GT(ctl.y, lastButtonY);  // listed from the top down
                lastButtonY = ctl.y;
            }
            EXPECT_NE(ctl.kind, ControlKind::DefPushButton);  // no default button
        }
        // Comparing whole vectors also catches an extra, missing or reordered control.
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(buttons, c.buttons);
    }
}

// Every name a TemplateName may hold (checked when the program is built) has its
// template, once: a dialog the program names is never missing at run time.
TEST(DialogNames, EveryListedNameHasExactlyOneTemplate) {
    for (std::string_view name : kTemplateNames) {
        // Counted over all the groups together, so the same name in two different groups gives 2
        // and fails.
        int found = 0;
        for (auto group : {ShellDialogs(), ActDialogs(), PrintDialogs(), ActFileDialogs(), OfficeDialogs(),
                           RegisterDialogs(), RegisterWindowDialogs()}) {
            // The comparison adds 0 or 1.
            for (const DialogTemplate& t : group) found += t.name == name;
        }
        EXPECT_EQ(found, 1) << name;
        // Checked separately from the count, because the program reaches a template through this
        // lookup and not by walking the groups.
        EXPECT_NE(FindDialogTemplate(name), nullptr) << name;
    }
}
