// A profile whose interface language is German: Qt's own dialogs and buttons
// speak it as the program's texts do, and times keep their seconds as in
// English.

#include "DialogFixture.h"

#include "AppSettings.h"
#include "GadraGuiPrompt.h"
#include "KLanguage.h"
#include "KTime.h"
#include "StartupSteps.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Runs look on the next modal widget once it is up, then closes it.
void OnNextModal(const std::function<void(QWidget*)>& look)
{
    // A zero timer fires only once an event loop runs. The callers arm it first and then make a
    // blocking modal call, whose own loop runs this lambda; armed after that call, it would come
    // too late.
    QTimer::singleShot(0, [look] {
        QWidget* modal = QApplication::activeModalWidget();
        // The loop can run before the modal is up, so the look is queued again, and this repeats
        // for as long as no modal appears.
        if (!modal) {
            OnNextModal(look);
            return;
        }
        look(modal);
        // Rejecting ends the modal's loop, so the blocked call returns to the test. A modal that
        // is not a QDialog stays open.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
}

// Collects the label and button texts at any depth below the window. Mnemonic marks are dropped,
// so "&Save" compares equal to "Save".
QStringList Texts(QWidget* window)
{
    QStringList texts;
    for (const QLabel* label : window->findChildren<QLabel*>())
        texts.append(QString(label->text()).remove(u'&'));
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        texts.append(QString(button->text()).remove(u'&'));
    return texts;
}

class GermanProfile : public DialogFixture {
protected:
    void TearDown() override
    {
        // The language outlives a test, so English is put back even after a failed assertion. The
        // setting comes first because the next call applies it.
        AppSettings::UserInterfaceLanguage().Set(KObj::LANG_English);
        StartupSteps::SelectInterfaceLanguage();
    }
};

} // namespace

TEST_F(GermanProfile, QtsOwnDialogsAndButtonsAndTheDatesFollowTheInterfaceLanguage)
{
    // Minutes and seconds read "07:42" on both a 24-hour clock (18:07:42) and a 12-hour one
    // (06:07:42), so one check fits both languages.
    const KObj::CTime time = KObj::CTime::FromDateTime(QDateTime(QDate(2027, 1, 4), QTime(18, 7, 42)));
    Gadra::CGuiPromptService gui;
    const struct {
        KObj::int32 language;
        QStringList saveDialog;
        QStringList question;
        QString date;
    } cases[] = {
        {KObj::LANG_German,
         {QStringLiteral("Suchen in:"), QStringLiteral("Dateiname:"), QStringLiteral("Dateien des Typs:"),
          QStringLiteral("Speichern"), QStringLiteral("Abbrechen")},
         {QStringLiteral("Ja"), QStringLiteral("Nein")},
         QStringLiteral("04.01.")},
        {KObj::LANG_English,
         {QStringLiteral("Look in:"), QStringLiteral("File name:"), QStringLiteral("Files of type:"),
          QStringLiteral("Save"), QStringLiteral("Cancel")},
         {QStringLiteral("Yes"), QStringLiteral("No")},
         {}},
    };
    // German runs before English, so the second pass also shows that a running application can
    // switch back.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        AppSettings::UserInterfaceLanguage().Set(c.language);
        ASSERT_EQ(StartupSteps::SelectInterfaceLanguage(), c.language);

        QStringList shown;
        OnNextModal([&](QWidget* modal) { shown = Texts(modal); });
        KObj::CUnicodeString path;
        Gadra::TSaveFileRequest request;
        request.filter = QStringLiteral("Text (*.txt)");
        EXPECT_FALSE(gui.GetSaveFileName(nullptr, request, path));
        // The list is searched for a whole entry, not a part of one: "Save" does not match a label
        // "Save as".
        for (const QString& text : c.saveDialog)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in " << shown.join(u'|').toStdString();

        OnNextModal([&](QWidget* modal) {
            shown = Texts(modal);
            // No is clicked while the box is still open, which is where the IDNO expected below
            // comes from.
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(QMessageBox::No)->click();
        });
        EXPECT_EQ(gui.MessageBox(nullptr, QStringLiteral("?"), {}, Gadra::MB_YESNO), Gadra::IDNO);
        for (const QString& text : c.question)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " in " << shown.join(u'|').toStdString();

        const QString shownTime = time.UnicodeFormat(QStringLiteral("%c"));
        EXPECT_TRUE(shownTime.contains(QStringLiteral("07:42"))) << shownTime.toStdString();
        EXPECT_TRUE(shownTime.contains(c.date)) << shownTime.toStdString();
    }
}
