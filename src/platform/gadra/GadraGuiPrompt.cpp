/*
 * Puts message boxes and the save dialog on screen through Qt. Both message box calls end in one
 * shared routine that turns the MB_* flags into an icon and buttons, runs the box modally and maps
 * the Qt answer back to an ID* code; the check box variant converts its own flags first. The save
 * path runs the file dialog and completes a name typed without an extension.
 */
#include "GadraGuiPrompt.h"

#include "CWinApp.h"
#include "CWnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace Gadra {

namespace {

QWidget* OwnerWidget(CWnd* owner)
{
    // The dialog is parented to the top-level window, so an owner that is a child control still
    // works. With no owner, or one whose widget is gone, the active window is used; that may be
    // null, which leaves the dialog without a parent.
    if (owner && owner->GetWidget())
        return owner->GetWidget()->window();
    return QApplication::activeWindow();
}

int Ask(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption, unsigned flags,
        const CUnicodeString* checkText = nullptr, bool* checked = nullptr)
{
    QMessageBox box(OwnerWidget(owner));
    box.setWindowTitle(caption.isEmpty() ? GadraGetAppTitle() : caption);
    box.setText(text);
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    switch (flags & MB_BUTTONMASK) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    QCheckBox* checkBox = nullptr;
    if (checkText && checked) {
        // Created without a parent because setCheckBox hands it to the box, which deletes it. It
        // must therefore be read before the box goes out of scope. The caller's flag is updated
        // whichever button closed the box.
        checkBox = new QCheckBox(*checkText);
        checkBox->setChecked(*checked);
        box.setCheckBox(checkBox);
    }
    const int answer = box.exec();
    if (checkBox)
        *checked = checkBox->isChecked();
    switch (answer) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        // Closing a Yes/No box without an answer is a No.
        return (flags & MB_BUTTONMASK) == MB_YESNO ? IDNO : IDOK;
    }
}

} // namespace

int CGuiPromptService::MessageBox(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption,
                                  unsigned flags)
{
    return Ask(owner, text, caption, flags);
}

int CGuiPromptService::MessageBoxWithCheck(CWnd* owner, const CUnicodeString& text, const CUnicodeString& caption,
                                           unsigned flags, const CUnicodeString& checkText, bool& checked)
{
    return Ask(owner, text, caption, CheckBoxFlagsToMessageFlags(flags), &checkText, &checked);
}

bool CGuiPromptService::GetSaveFileName(CWnd* owner, const TSaveFileRequest& request, CUnicodeString& path)
{
    QString selectedFilter;
    const QString start = request.initialFolder.isEmpty() ? request.defaultName
                                                          : QDir(request.initialFolder).filePath(request.defaultName);
    const CUnicodeString chosen =
        QFileDialog::getSaveFileName(OwnerWidget(owner), request.title, start, request.filter, &selectedFilter);
    // An empty result means the user cancelled; path keeps its old value then.
    if (chosen.isEmpty())
        return false;
    // A name without an extension takes the one of the file type chosen ("Name (*.csv)").
    const QRegularExpressionMatch pattern = QRegularExpression(QStringLiteral("\\(\\*\\.(\\w+)")).match(selectedFilter);
    // With the filter "Table (*.csv *.txt)" the first pattern wins and "list" becomes "list.csv".
    // "All files (*)" has no extension to capture, so the request's default is used.
    path = AddDefaultExtension(chosen, pattern.hasMatch() ? pattern.captured(1) : request.defaultExtension);
    return true;
}

CUnicodeString AddDefaultExtension(const CUnicodeString& path, const CUnicodeString& extension)
{
    // Whatever follows the last dot of the file name counts as an extension: "list.v2" is returned
    // unchanged.
    if (extension.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + extension;
}

} // namespace Gadra
