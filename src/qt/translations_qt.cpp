/*
 * Loads Qt's catalogue into a translator owned by the application object. Without that object
 * nothing is done, and a repeated call finds the named child and succeeds without loading again.
 */
#include "qt/translations_qt.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtTranslations() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // The translator belongs to the application and is found again by its name.
    const QString name = QStringLiteral("skravelQtRussian");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return true;
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator left here would make the next call report success.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
