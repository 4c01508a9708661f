#pragma once
// The customize-columns dialog of the report view: every column in a check
// list (checked columns are visible, in list order), moved up and down,
// shown, hidden, with the selected column's width, or back to the defaults.
// It works on copies and hands them back with new positions and widths.

#include "CCheckListBox.h"
#include "CDialog.h"
#include "CIcon.h"
#include "ReportView.h"

#include <memory>

class ControlsMover;

class CCustomizeColumnsDlg : public Gadra::CDialog {
public:
    // The page of the help file that F1 opens.
    KObj::CUnicodeString GetHelpTopic() const override { return QStringLiteral("Dialogs/CustomizeColumns"); }
    CCustomizeColumnsDlg();
    ~CCustomizeColumnsDlg() override;

    // Before the window exists.
    void AddColumnInfo(const CColumnInfo& info);
    int GetColumnCount() const { return static_cast<int>(columns.size()); }
    // After OK: entries in any order, each with its tag.
    CColumnInfo GetColumnInfo(int i) const;

    // Creates the dialog over the list, runs it, and on OK hands the
    // results back in columns.
    static bool Run(CReportView& list, KObj::CArray<CColumnInfo>& columns);

    const Gadra::CMessageMap* GetMessageMap() const override;
    void DoRecalcLayout() override;
    void OnOK() override;
    bool OnInitDialog() override;
    void DoUpdateUI() override;
    void OnGetMinMaxInfo(Gadra::TMinMaxInfo& info) override;
    void OnDestroy() override;

private:
    void FillColumnList();
    void ShowSelectedWidth();
    void StoreWidth();
    void MoveSelected(int delta);
    void MoveUp() { MoveSelected(-1); }
    void MoveDown() { MoveSelected(+1); }
    void CheckSelected();
    void UncheckSelected();
    void ResetToDefaults();

    int SelectedRow() const;
    // The index in columns of the list item; internal error when it has none.
    int ColumnOf(int item) const;

    KObj::CArray<CColumnInfo> columns;
    Gadra::CCheckListBox columnList;
    Gadra::CIcon icon;
    QRect minTrackRect;
    std::unique_ptr<ControlsMover> mover;
};
