/*
 * Runs a modal Qt file dialog for a save or an open and carries the user's choice back in the
 * caller's record. Both public entry points go through Run, which turns the record's flags into
 * dialog options, shows the dialog and reads the selection. The record is written only after
 * acceptance with at least one file, so a false return leaves it as it was.
 */
#include "qt/file_chooser_qt.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <cerrno>
#include <cstring>

#include "qt/codepage_qt.h"
#include "resources/system_error_texts.h"

namespace {

// Paths are bytes in the file system's encoding, so they are decoded separately from the title and
// filter name, which go through ToUnicode.
QString NativeToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Qt's dialog lets a save name through whose folder does not exist; with
// kFdPathMustExist the dialog says so, with the system's text, and stays open.
class ActFileDialog final : public QFileDialog {
public:
    ActFileDialog(QWidget* owner, const QString& title, const QString& dir, bool pathMustExist)
        : QFileDialog(owner, title, dir), pathMustExist_(pathMustExist) {}

    void accept() override {
        const QStringList files = selectedFiles();
        if (pathMustExist_ && acceptMode() == AcceptSave && !files.isEmpty()) {
            const QFileInfo chosen(files.first());
            const QFileInfo folder(chosen.path());
            // With /a missing, /a/new gives ENOENT; if /a is a regular file, it gives ENOTDIR. A
            // chosen directory is left to the base class.
            if (!chosen.isDir() && !folder.isDir()) {
                const int err = folder.exists() ? ENOTDIR : ENOENT;
                QMessageBox::warning(this, windowTitle(),
                                     QDir::toNativeSeparators(chosen.path()) + QLatin1Char('\n') +
                                         QString::fromStdString(SystemErrorText(err)));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool pathMustExist_;
};

}  // namespace

bool QtFileChooser::ChooseSaveFile(FileDialogRecord& record) { return Run(record, true); }

bool QtFileChooser::ChooseOpenFile(FileDialogRecord& record) { return Run(record, false); }

bool QtFileChooser::Run(FileDialogRecord& record, bool save) {
    ActFileDialog dialog(owner_, ToUnicode(record.title), NativeToQt(record.initialDir),
                         (record.flags & kFdPathMustExist) != 0);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Multiple selection takes effect only when opening and only together with kFdFileMustExist;
    // otherwise one name is chosen.
    dialog.setFileMode(
        (record.flags & kFdFileMustExist)
            ? ((record.flags & kFdAllowMultiSelect) && !save ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile)
            : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the flag is negated.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(record.flags & kFdOverwritePrompt));
    // Only the description is shown, as in the Windows dialog.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (*record.filterPattern) {
        dialog.setNameFilter(ToUnicode(record.filterName) + QStringLiteral(" (") +
                             QString::fromLatin1(record.filterPattern) + QStringLiteral(")"));
    }
    dialog.setDefaultSuffix(QString::fromLatin1(record.defaultExt));
    if (!record.fileName.empty()) dialog.selectFile(NativeToQt(record.fileName));
    dialog.setWindowModality(Qt::ApplicationModal);

    dialog.show();
    if (onDialogShown) onDialogShown(dialog);
    // The hook may already have closed the dialog; exec() would show it again and wait, so the
    // stored result is used instead.
    if (dialog.isVisible()) dialog.exec();
    if (dialog.result() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    record.fileName = QFile::encodeName(files.first()).toStdString();
    record.displayName = FromUnicode(QDir::toNativeSeparators(files.first()));
    record.fileNames.clear();
    record.displayNames.clear();
    // Both lists keep the selection's order, so equal indexes mean the same file and entry 0
    // matches fileName and displayName.
    for (const QString& f : files) {
        record.fileNames.push_back(QFile::encodeName(f).toStdString());
        record.displayNames.push_back(FromUnicode(QDir::toNativeSeparators(f)));
    }
    return true;
}
