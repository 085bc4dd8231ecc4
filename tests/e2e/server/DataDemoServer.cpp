// A test-only page for the browser tests of the data controls: a grid of 10,000 rows over
// an in-memory dataset (edited in place, every post shown in a label), a date picker bound to
// the current row's day with a Save that follows the dataset's state, a plan with a tile
// dragged on a 24-pixel grid, a label whose width the server measures, a picture upload and a
// tree of groups and users.
// Usage: web_data_demo_server --app <program folder> [--arabic]
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/db/DataSet.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBControls.h"
#include "platform/web/DBGrid.h"
#include "platform/web/FileUpload.h"
#include "platform/web/Server.h"
#include "platform/web/StdControls.h"
#include "platform/web/TextMeasure.h"
#include "platform/web/TreeView.h"
#include "tests/e2e/server/DemoMain.h"

using namespace web;

namespace {

// Set by "--arabic" and flipped by the language button. Each new session reads it in the start
// hook to pick its direction, so one flip affects every session started afterwards.
bool g_arabic = false;

class DataDemoForm : public Form {
public:
    // The members below are built by their default initializers before this body runs. The dataset
    // and every control therefore already exist when the body configures them.
    DataDemoForm() : Form("DataDemoForm") {
        SetPosition(FormPosition::Page);
        SetCaption({"Data demo", "عرض البيانات"});
        ds.addField("Item_id", db::FieldType::Integer);
        ds.addField("Name_e", db::FieldType::String, 40);
        ds.addField("Name_a", db::FieldType::String, 40);
        ds.addField("Price", db::FieldType::Currency).setDisplayFormat("#,##0.00");
        ds.addField("Done", db::FieldType::Boolean);
        ds.addField("Day", db::FieldType::Integer);
        ds.createDataSet();
        // Bound controls are kept from refreshing during the 10,000 appends. They are re-enabled
        // only after first() has moved back to the first record.
        ds.disableControls();
        for (int i = 1; i <= 10000; ++i) {
            ds.append();
            ds["Item_id"].setAsInteger(i);
            ds["Name_e"].setAsString("Item " + std::to_string(i));
            ds["Name_a"].setAsString("صنف " + std::to_string(i));
            // Price is written as text: i % 97 yields 0..96, so i = 100 gives "3.25" and i = 97
            // gives "0.25".
            ds["Price"].setAsString(std::to_string(i % 97) + ".25");
            ds["Done"].setAsBoolean(i % 3 == 0);
            // Day cycles through 28 consecutive integers: i = 28 gives the base value itself and i
            // = 29 gives base + 1.
            ds["Day"].setAsInteger(20260101 + i % 28);
            ds.post();
        }
        ds.first();
        ds.enableControls();
        // The direction is read once, at construction. The language button restarts the session,
        // which builds a new form with the other value.
        bool ar = IsRightToLeft();
        ds.afterPost = [this, ar](db::DataSet&) {
            // Runs after the post has finished, so it shows the record just saved. Save is then
            // disabled because nothing is pending.
            lblPost->SetCaption("Posted " + ds["Item_id"].asString() + " " + ds[ar ? "Name_a" : "Name_e"].asString() +
                                " " + ds["Day"].asString());
            btnSave->SetEnabled(false);
        };
        // The chained assignment gives all three events one handler. It keeps Save enabled exactly
        // while the dataset is in edit mode.
        ds.afterEdit = ds.afterInsert = ds.afterCancel = [this](db::DataSet& d) { btnSave->SetEnabled(d.inEditMode()); };
        day->SetBounds(320, 700, 150, 26);
        day->SetDataSet(&ds);
        day->SetDataField("Day");
        btnSave->SetCaption({"Save", "حفظ"});
        btnSave->SetBounds(480, 698, 100, 30);
        btnSave->SetEnabled(false);
        btnSave->OnClick = [this](Control&) {
            // A click with nothing pending does nothing, so post() is called only from edit mode.
            if (ds.inEditMode()) ds.post();
        };

        grid->SetBounds(10, 10, 560, 420);
        grid->SetDataSet(&ds);
        // AddColumn returns the new column, which makes the item number column read-only.
        grid->AddColumn("Item_id", {"Item #", "رقم الصنف"}, 80).readOnly = true;
        grid->AddColumn(ar ? "Name_a" : "Name_e", {"Item name", "اسم الصنف"}, 220);
        grid->AddColumn("Price", {"Price", "السعر"}, 110);
        grid->AddColumn("Done", {"Done", "تم"}, 60);
        current->SetBounds(10, 440, 300, 22);
        current->SetDataSet(&ds);
        current->SetDataField(ar ? "Name_a" : "Name_e");
        lblPost->SetBounds(320, 440, 300, 22);

        plan->SetBounds(590, 10, 360, 300);
        // With mirroring off, the tile keeps the same left offset in Arabic as in English.
        plan->SetMirrorChildren(false);
        tile->SetBounds(48, 24, 48, 48);
        tile->SetColor("#2c5d8f");
        // The tile starts at 48,24, both multiples of the 24-pixel grid. The drop position that
        // OnEndDrag reports in lblDrop lands on that grid.
        tile->SetDragGrid(24);
        tile->Pointer().OnEndDrag = [this](Control&, int left, int top) {
            lblDrop->SetCaption("Dropped at " + std::to_string(left) + "," + std::to_string(top));
        };
        lblDrop->SetBounds(590, 320, 300, 22);

        lblMeasure->SetCaption({"Table 12 - Garden terrace", "طاولة ١٢ - الحديقة"});
        // The label is given a width of 0. The server computes the text width once, here, and it
        // is fixed for this form's language.
        lblMeasure->SetBounds(590, 360, 0, 22);
        lblWidth->SetBounds(590, 390, 300, 22);
        lblWidth->SetCaption(std::to_string(LabelTextWidth(*lblMeasure)));

        upload->SetTitle({"Firm logo", "شعار الشركة"});
        upload->SetFilter("image/*");
        // 100 * 1024 = 102400 bytes is the largest file the upload accepts.
        upload->SetMaxAllowedSize(100 * 1024);
        upload->OnCompleted = [this](FileUpload&, const std::filesystem::path& file, const std::string& name) {
            // Shows the name the upload was given, next to the size of the file actually stored on
            // the server.
            lblUpload->SetCaption("Uploaded " + name + " " + std::to_string(std::filesystem::file_size(file)));
        };
        btnUpload->SetCaption({"Logo...", "الشعار..."});
        btnUpload->SetBounds(700, 430, 100, 30);
        btnUpload->OnClick = [this](Control&) { upload->Execute(); };
        lblUpload->SetBounds(590, 470, 300, 22);

        tree->SetBounds(10, 480, 300, 200);
        // BeginUpdate and EndUpdate bracket the adds so the tree is updated once.
        tree->BeginUpdate();
        // Two groups, ids 1 and 3, each get two users with ids gid * 10 + u; group 3 yields 31 and
        // 32. Each node's Data holds its id as an int.
        for (auto [gid, en, ar] : {std::tuple{1, "Managers", "المديرون"}, {3, "Cashiers", "أمناء الصندوق"}}) {
            TreeNode* g = tree->Add(nullptr, {std::to_string(gid) + ":" + en, std::to_string(gid) + ":" + ar}, gid);
            for (int u = 1; u <= 2; ++u)
                tree->Add(g, BiText(std::to_string(gid * 10 + u) + ":User " + std::to_string(gid * 10 + u)),
                          gid * 10 + u);
        }
        tree->EndUpdate();
        tree->OnChange = [this](Control&) {
            // any_cast<int> works because every node, group or user, was added with an int.
            lblTree->SetCaption("Chosen " + std::to_string(std::any_cast<int>(tree->Selected()->Data)));
        };
        lblTree->SetBounds(320, 480, 200, 22);

        btnLanguage->SetCaption({"عربى", "English"});
        btnLanguage->SetBounds(590, 430, 100, 30);
        btnLanguage->OnClick = [this](Control&) {
            // Flips the shared flag before the restart, because the start hook that rebuilds the
            // session reads it.
            g_arabic = !g_arabic;
            GetSession()->Restart();
        };
    }

    db::DataSet ds;
    DBGrid* grid = new DBGrid(this, "G");
    DBText* current = new DBText(this, "lblCurrent");
    Label* lblPost = new Label(this, "lblPost");
    DBDateTimePicker* day = new DBDateTimePicker(this, "xDay");
    Button* btnSave = new Button(this, "btnSave");
    Panel* plan = new Panel(this, "plan");
    Image* tile = new Image(plan, "tile");
    Label* lblDrop = new Label(this, "lblDrop");
    Label* lblMeasure = new Label(this, "lblMeasure");
    Label* lblWidth = new Label(this, "lblWidth");
    Button* btnLanguage = new Button(this, "btnLanguage");
    Button* btnUpload = new Button(this, "btnUpload");
    FileUpload* upload = new FileUpload(this, "upload");
    Label* lblUpload = new Label(this, "lblUpload");
    TreeView* tree = new TreeView(this, "Tree");
    Label* lblTree = new Label(this, "lblTree");
};

}  // namespace

int main(int argc, char** argv) {
    return RunDemoServer(
        argc, argv, "Torvane data demo", [] { g_arabic = true; },
        [](Session& s) {
            // Direction comes from g_arabic as it stands when this session starts.
            s.SetRightToLeft(g_arabic);
            s.SetSignedIn(true);  // no login here: every page is its user's, and may send files
            s.GetForm<DataDemoForm>().Show();
        });
}
