/*
 * Holds the wording for the scale: its reading line, the refusals of a weight, the settings
 * dialog, the sources of weights and two-pass weighing. Some texts are pieces joined by the
 * caller, with their blanks and commas included; others are templates filled at %s. A state and
 * its refusal are separate texts, so a new state that blocks weighing needs both.
 */
#include "resources/scale_texts.h"

const char kScaleLinePrefix[] = "Весы: ";
// Joins the weight to its state: the prefix, 12340, this piece and kScaleStable give "Весы: 12340
// кг, стабильно".
const char kScaleKgAnd[] = " кг, ";
const char kScaleStable[] = "стабильно";
const char kScaleMoving[] = "движение";
const char kScaleNegative[] = "отрицательный вес";
const char kScaleStale[] = "показание устарело";
const char kScaleOverload[] = "перегрузка";
const char kScaleNoLink[] = "нет связи";

const char kScaleRefuseNoLink[] = "Вес не принят: нет связи с весами.";
// The one-second limit is fixed in the wording and must follow the limit the reading code applies.
const char kScaleRefuseStale[] = "Вес не принят: показание весов старше одной секунды.";
const char kScaleRefuseOverload[] = "Вес не принят: весы перегружены.";
const char kScaleRefuseMoving[] = "Вес не принят: вес на весах не успокоился (движение).";
const char kScaleRefuseNegative[] = "Вес не принят: вес на весах отрицательный.";

const char kScaleBadAddress[] = "Адрес весов в сети должен иметь вид tcp://УЗЕЛ:ПОРТ (порт от 1 до 65535).";
const char kScaleBadPort[] = "Порт весов: полное имя устройства (например, /dev/ttyUSB0) или tcp://УЗЕЛ:ПОРТ.";
const char kScaleBadBaud[] = "Скорость порта весов не из списка допустимых.";
const char kScaleBadFrame[] = "Формат байта: число битов (5-8), чётность (N, E, O, M, S) и стоп-биты (1 или 2), например 8N1.";

const char kScaleDialogTitle[] = "Весы";
const char kScalePortLabel[] = "&Порт:";
const char kScalePortHint[] = "Устройство порта (/dev/ttyUSB0) или tcp://УЗЕЛ:ПОРТ; пусто: весы не подключены";
const char kScaleBaudLabel[] = "&Скорость:";
const char kScaleFrameLabel[] = "&Формат байта:";
// The access letter is the second one because the port label already uses the first.
const char kScaleProtocolLabel[] = "П&ротокол:";
const char kScaleOnlyOption[] = "Только вес с весов";
const char kScaleReadingLabel[] = "Показание:";
const char kScaleSaveButton[] = "Записать";
const char kScaleCancelButton[] = "Отмена";
const char kScaleNotConfigured[] = "весы не подключены";
// Indexed by protocol, so the order must match ScaleProtocol. The size is fixed at 4 here and in
// the header; a missing text would leave a null pointer.
const char* const kScaleProtocolTexts[4] = {
    "Автоматически",
    "Строки текста (ST,GS,+0012340kg)",
    "Кадры STX...CR с байтами состояния",
    "Запрос и ответ (S S 12340 kg)",
};

const char kWeightSourcesPrefix[] = "источник веса: ";
const char kWeightFromScale[] = "весы";
const char kWeightTyped[] = "вручную";
const char kWeightNone[] = "нет";
const char kCsvWeightSourceHeader[] = "Источник веса";
const char kSummaryTypedActs[] = "Актов с весом, введенным вручную: %s";
const char kRegisterWeightColumn[] = "Вес";
// Takes the day and then the weight; kWaitingGrossFormat takes the weight first.
const char kStoredTareFormat[] = "Тара на %s: %s кг (F6)";
const char kWeightStored[] = "хранимая";
const char kWaitingGrossFormat[] = "Ждет: брутто %s кг с %s (F7)";
const char kFirstWeighingDone[] = "Первое взвешивание записано: %s, брутто %s кг. Машина в списке «На территории».";
const char kFirstWeighingNoVehicle[] = "Первое взвешивание: укажите номер автомашины.";
const char kFirstWeighingNotKept[] = "Первое взвешивание не записано: журнал актов недоступен.";
const char kWeighingClosedByAct[] = "акт оформлен";
const char kTerritoryNoReason[] = "Укажите причину снятия машины с учета.";
