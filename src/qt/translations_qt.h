#pragma once
// Qt's own texts (file dialogs, message box buttons, context menus) in Russian,
// as the rest of the program speaks, whatever the user's locale.

// Installs Qt's Russian catalogue "qtbase_ru" from Qt's translations folder into
// the application, once per application; call it before any widget is made.
// False when the catalogue is not installed (Qt then shows its English texts).
bool InstallQtTranslations();
