#pragma once
// Texts of the scale indicator (UTF-8): the reading line, the refusals of F9, the
// settings' problems and the dialog "Весы".

// The reading line: prefix, weight, ", " and the state.
extern const char kScaleLinePrefix[];  // "Весы: "
extern const char kScaleKgAnd[];       // " кг, "
extern const char kScaleStable[];      // стабильно
extern const char kScaleMoving[];      // движение
extern const char kScaleNegative[];    // отрицательный вес
extern const char kScaleStale[];       // показание устарело
extern const char kScaleOverload[];    // перегрузка
extern const char kScaleNoLink[];      // нет связи

// F9 refused, one text per reason.
extern const char kScaleRefuseNoLink[];
extern const char kScaleRefuseStale[];
extern const char kScaleRefuseOverload[];
extern const char kScaleRefuseMoving[];
extern const char kScaleRefuseNegative[];

// Settings that cannot be used.
extern const char kScaleBadAddress[];
extern const char kScaleBadPort[];
extern const char kScaleBadBaud[];
extern const char kScaleBadFrame[];

// The dialog "Весы".
extern const char kScaleDialogTitle[];   // Весы
extern const char kScalePortLabel[];     // &Порт:
extern const char kScalePortHint[];      // what the port field takes
extern const char kScaleBaudLabel[];     // &Скорость:
extern const char kScaleFrameLabel[];    // &Формат байта:
extern const char kScaleProtocolLabel[]; // П&ротокол:
extern const char kScaleOnlyOption[];    // Только вес с весов
extern const char kScaleReadingLabel[];  // Показание:
extern const char kScaleSaveButton[];    // Записать
extern const char kScaleCancelButton[];  // Отмена
extern const char kScaleNotConfigured[]; // весы не подключены
// The protocols in ScaleProtocol order.
extern const char* const kScaleProtocolTexts[4];

// Where an act's weights came from: its register entry's detail and the CSV column.
extern const char kWeightSourcesPrefix[];  // "источник веса: "
extern const char kWeightFromScale[];      // весы
extern const char kWeightTyped[];          // вручную
extern const char kWeightNone[];           // нет (no tare)
extern const char kCsvWeightSourceHeader[];  // Источник веса
extern const char kSummaryTypedActs[];       // the summary's line: acts with weights typed by hand
extern const char kRegisterWeightColumn[];
// Beside the tare field: the vehicle's last tare, "Тара на 12.03.2026: 2 340 кг (F6)".
extern const char kStoredTareFormat[];  // %s the day, %s the weight
extern const char kWeightStored[];      // хранимая (a stored tare)
// Two-pass weighing.
extern const char kWaitingGrossFormat[];   // "Ждет: брутто %s кг с %s (F7)"
extern const char kFirstWeighingDone[];    // %s vehicle, %s weight
extern const char kFirstWeighingNoVehicle[];
extern const char kFirstWeighingNotKept[];
extern const char kWeighingClosedByAct[];  // the reason of a weighing its act completed
extern const char kTerritoryNoReason[];   // the register window's column: Вес
