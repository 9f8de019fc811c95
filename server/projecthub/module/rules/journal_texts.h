// What the journal says of a changed record, and what a name that is taken is refused with.
// After the user's name come the object's name and number, then those of the node or group that it belongs to.
#pragma once

#include <string_view>

#include "platform/os/cp1251.h"
#include "server/projecthub/module/rules/packet_rules.h"

namespace velmora {

struct ObjectTexts {
    JournalTexts journal;
    std::string_view exists;
};

inline constexpr ObjectTexts kNodeTexts{
    .journal = {"%s создал новый узел \"%s\" (номер %d)"_cp, "%s изменил узел \"%s\" (номер %d)"_cp,
                "%s удалил узел \"%s\" (номер %d)"_cp},
    .exists = "Узел с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kPointTexts{
    .journal = {"%s создал новую точку \"%s\" (номер %d)"_cp, "%s изменил точку \"%s\" (номер %d)"_cp,
                "%s удалил точку \"%s\" (номер %d)"_cp},
    .exists = "Точка с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kProgramTexts{
    .journal = {"%s создал новую программу \"%s\" (номер %d)"_cp, "%s изменил программу \"%s\" (номер %d)"_cp,
                "%s удалил программу \"%s\" (номер %d)"_cp},
    .exists = "Программа с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kSchemeTexts{
    .journal = {"%s создал новую мнемосхему \"%s\" (номер %d)"_cp, "%s изменил мнемосхему \"%s\" (номер %d)"_cp,
                "%s удалил мнемосхему \"%s\" (номер %d)"_cp},
    .exists = "Мнемосхема или шаблон мнемосхемы с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kImageTexts{
    .journal = {"%s добавил новое изображение \"%s\" (номер %d)"_cp, "%s изменил изображение \"%s\" (номер %d)"_cp,
                "%s удалил мультимедиа файл \"%s\" (номер %d)"_cp},
    .exists = "Изображение с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kSoundTexts{
    .journal = {"%s добавил новый звук \"%s\" (номер %d)"_cp, "%s изменил звук \"%s\" (номер %d)"_cp,
                "%s удалил звук \"%s\" (номер %d)"_cp},
    .exists = "Звук с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kOtherMediaTexts{
    .journal = {"%s добавил новый мультимедиа файл \"%s\" (номер %d)"_cp,
                "%s изменил мультимедиа файл \"%s\" (номер %d)"_cp, "%s удалил мультимедиа файл \"%s\" (номер %d)"_cp},
    .exists = "Мультимедиа файл с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kFolderTexts{
    .journal = {"%s добавил новую папку \"%s\" (номер %d)"_cp, "%s изменил папку \"%s\" (номер %d)"_cp,
                "%s удалил папку \"%s\" (номер %d)"_cp},
    .exists = "Папка с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kArchiveTexts{
    .journal = {"%s добавил новый архив \"%s\" (номер %d) для узла \"%s\" (номер %d)"_cp,
                "%s изменил архив \"%s\" (номер %d) узла \"%s\" (номер %d)"_cp,
                "%s удалил архив \"%s\" (номер %d) узла \"%s\" (номер %d)"_cp},
    .exists = "Архив с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kUserTexts{
    .journal = {"%s добавил нового пользователя \"%s\" (номер %d)"_cp, "%s изменил пользователя \"%s\" (номер %d)"_cp,
                "%s удалил пользоватлея \"%s\" (номер %d)"_cp},
    .exists = "Пользователь с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kGroupTexts{
    .journal = {"%s добавил новую группу пользователей \"%s\" (номер %d)"_cp,
                "%s изменил группу пользователей \"%s\" (номер %d)"_cp,
                "%s удалил группу пользоватлей \"%s\" (номер %d)"_cp},
    .exists = "Группа пользователей с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kEventTexts{
    .journal = {"%s создал новое событие \"%s\" (номер %d)"_cp, "%s изменил событие \"%s\" (номер %d)"_cp,
                "%s удалил событие \"%s\" (номер %d)"_cp},
    .exists = "Событие с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kConditionTexts{
    .journal = {"%s создал новое условие события \"%s\" (номер %d)"_cp,
                "%s изменил условие события \"%s\" (номер %d)"_cp, "%s удалил условие события \"%s\" (номер %d)"_cp},
    .exists = "Условие события с именем \"%s\" уже существует"_cp,
};
inline constexpr ObjectTexts kTemplateTexts{
    .journal = {"%s создал новый шаблон мнемосхемы \"%s\" (номер %d)"_cp,
                "%s изменил шаблон мнемосхемы \"%s\" (номер %d)"_cp,
                "%s удалил шаблон мнемосхемы \"%s\" (номер %d)"_cp},
    .exists = kSchemeTexts.exists,
};

inline constexpr JournalTexts kTaskTexts{
    "%s создал новую задачу \"%s\" (номер %d) для узла \"%s\" (номер %d)"_cp,
    "%s изменил задачу \"%s\" (номер %d) узла \"%s\" (номер %d)"_cp,
    "%s удалил задачу \"%s\" (номер %d) узла \"%s\" (номер %d)"_cp,
};
inline constexpr JournalTexts kProgramBindingTexts{
    "%s добавил программу \"%s\" (номер %d) в список программ узла \"%s\" (номер %d)"_cp,
    "%s изменил параметры исполнения программы \"%s\" (номер %d) на узле \"%s\" (номер %d)"_cp,
    "%s удалил программу \"%s\" (номер %d) из списка программ узла \"%s\" (номер %d)"_cp,
};
inline constexpr JournalTexts kSchemeBindingTexts{
    "%s добавил мнемосхему \"%s\" (номер %d) в список мнемосхем узла \"%s\" (номер %d)"_cp,
    "%s изменил параметры отображения мнемосхемы \"%s\" (номер %d) на узле \"%s\" (номер %d)"_cp,
    "%s удалил мнемосхем \"%s\" (номер %d) из списка мнемосхем узла \"%s\" (номер %d)"_cp,
};
inline constexpr JournalTexts kMembershipTexts{
    "%s добавил пользователя \"%s\" (номер %d) в группу \"%s\" (номер %d)"_cp,
    "%s изменил параметры вхождения пользователя \"%s\" (номер %d) в группе \"%s\" (номер %d)"_cp,
    "%s удалил пользователя \"%s\" (номер %d) из группы \"%s\" (номер %d)"_cp,
};
inline constexpr JournalTexts kSeverityTexts{
    "%s добавил новый уровень важности \"%s\" (важность %d)"_cp,
    "%s изменил уровень важности \"%s\" (важность %d)"_cp,
    "%s удалил уровень важности \"%s\" (важность %d)"_cp,
};
inline constexpr JournalTexts kDeviceTexts{
    "%s создал новое устройство \"%s\" (номер %d) для узла \"%s\" (номер %d)"_cp,
    "%s изменил устройство \"%s\" (номер %d) узла \"%s\" (номер %d)"_cp,
    "%s удалил устройство \"%s\" (номер %d) у узла \"%s\" (номер %d)"_cp,
};

}  // namespace velmora
