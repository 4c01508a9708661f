#pragma once
// A test application, scripted prompts, and helpers to drive a dialog the
// way a user does: type, click, let idle time pass.

#include "CDialog.h"
#include "CWinApp.h"
#include "testing/CScriptedPromptService.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

class CDialogTestApp : public Gadra::CWinApp {};

class DialogFixture : public ::testing::Test {
protected:
    static QLineEdit* Edit(const Gadra::CDialog& dialog, int id)
    {
        return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id));
    }
    static QAbstractButton* Button(const Gadra::CDialog& dialog, int id)
    {
        return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
    }
    // Replaces the edit's text as typing would, then lets idle time pass.
    void Type(Gadra::CDialog& dialog, int id, const QString& text)
    {
        QLineEdit* edit = Edit(dialog, id);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        edit->del();
        if (!text.isEmpty())
            QTest::keyClicks(edit, text);
        app.RunIdle();
    }
    void Click(Gadra::CDialog& dialog, int id)
    {
        QAbstractButton* button = Button(dialog, id);
        ASSERT_NE(button, nullptr);
        button->click();
        app.RunIdle();
    }

    CDialogTestApp app;
    Gadra::CScriptedPromptService prompts;
};
