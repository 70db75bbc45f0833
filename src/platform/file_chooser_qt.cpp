/*
 * Runs a Qt file dialog from a FileDialogRecord and writes the choice back into it. Saving and
 * opening share Run and differ in the accept mode; the rest follows the record's flags and texts.
 * Paths cross between native bytes and QString through QFile's name encoding, while titles and the
 * display name use the code page conversion. On cancel the record keeps its old names.
 */
#include "platform/file_chooser_qt.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "platform/codepage_qt.h"

namespace {

QString NativeToQt(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

bool QtFileChooser::ChooseSaveFile(FileDialogRecord& record) { return Run(record, true); }

bool QtFileChooser::ChooseOpenFile(FileDialogRecord& record) { return Run(record, false); }

bool QtFileChooser::Run(FileDialogRecord& record, bool save) {
    QFileDialog dialog(owner_, ToUnicode(record.title), NativeToQt(record.initialDir));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode((record.flags & kFdFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The Qt option is the negative of the flag, so it is turned on when the flag is absent.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(record.flags & kFdOverwritePrompt));
    // Only the description is shown, as in the Windows dialog.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    if (*record.filterPattern) {
        // Qt expects the pattern in brackets after the description and filters by what they hold.
        dialog.setNameFilter(ToUnicode(record.filterName) + QStringLiteral(" (") +
                             QString::fromLatin1(record.filterPattern) + QStringLiteral(")"));
    }
    dialog.setDefaultSuffix(QString::fromLatin1(record.defaultExt));
    if (!record.fileName.empty()) dialog.selectFile(NativeToQt(record.fileName));
    dialog.setWindowModality(Qt::ApplicationModal);

    dialog.show();
    if (onDialogShown) onDialogShown(dialog);
    // onDialogShown gets a visible dialog and may already close it; exec would then show it again
    // and wait. The result read below holds either way.
    if (dialog.isVisible()) dialog.exec();
    if (dialog.result() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    record.fileName = QFile::encodeName(files.first()).toStdString();
    record.displayName = FromUnicode(QDir::toNativeSeparators(files.first()));
    return true;
}
