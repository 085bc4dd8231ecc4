#pragma once
// The naming rules of speed buttons: which glyph a button gets from its name, and which
// record action and dataset a record button ("btn" + action + "_" + dataset) stands for.
#include <string>
#include <string_view>
#include <vector>

// The glyph files (relative to the program folder, "imgs\Name.bmp") whose rules match the
// button's name, in rule order; each later one is loaded over the one before.
std::vector<std::string> ButtonGlyphFiles(std::string_view ButtonName, bool RightToLeft);

enum class RecordAction { None, Add, Edit, Cancel, Save, Delete, First, Prior, Next, Last };

enum class DataSetMode { Browse, Edit, Insert };

struct RecordButton {
    RecordAction action = RecordAction::None;
    std::string dataSetName;
};

// The name with "btnAdd_", "btnSave_", "btnEdit_", "btnDel_", "btnCancel_" written as
// "btn_Add_" ... (any letter case, every occurrence).
std::string NormaliseRecordButtonName(std::string_view ButtonName);

// Reads the action and dataset of a record button. ForClick chooses the order the click handler
// tests the prefixes in (Edit before Add); the state update tests Add first. No prefix → None.
RecordButton ParseRecordButton(std::string_view ButtonName, bool ForClick);

// Whether a record button of the action is enabled for a dataset in the given state.
bool RecordButtonEnabled(RecordAction Action, DataSetMode Mode, bool HasRecords);
