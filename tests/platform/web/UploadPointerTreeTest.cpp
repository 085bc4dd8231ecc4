// Uploads checked by their bytes, pointer events and dragging, controls made after the first
// render, the tree view and label widths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/web/FileUpload.h"
#include "platform/web/Harness.h"
#include "platform/web/StdControls.h"
#include "platform/web/TextMeasure.h"
#include "platform/web/TreeView.h"
#include "tests/support/TempDir.h"

using namespace web;
namespace fs = std::filesystem;

namespace {

// 8 header bytes plus 40 zero bytes make 48 in all, under LogoForm's 64-byte limit; the Accepts
// test below shows these bytes pass the image/png filter.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(40, '\0');
const std::string kGif = "GIF89a" + std::string(30, '\1');

class LogoForm : public Form {
public:
    LogoForm() : Form("LogoForm") {
        upload->SetFilter("image/*");
        // Sends are checked against 64 bytes: kPng (48) passes, big.png (48 + 100 = 148) fails,
        // and huge.png fails on its declared 50,000,000 without any bytes.
        upload->SetMaxAllowedSize(64);
        // The file must be read inside the handler, because the temporary file is gone once the
        // handler returns.
        upload->OnCompleted = [this](FileUpload&, const fs::path& file, const std::string& name) {
            std::ifstream in(file, std::ios::binary);
            // istreambuf_iterator copies every byte unformatted, so zero bytes and line breaks are
            // kept, and the result can be compared with kPng exactly.
            received = {std::istreambuf_iterator<char>(in), {}};
            tempFile = file;
            original = name;
        };
    }
    FileUpload* upload = new FileUpload(this, "UniFileUpload1");
    std::string received, original;
    fs::path tempFile;
};

// What the upload endpoint and the browser do: hold the file, then the control's event.
json Send(Harness& h, FileUpload& up, const std::string& name, const std::string& bytes, uint64_t declared = 0) {
    // The bytes are held under this session's handle and the control's id, and the returned key
    // reaches the control as the event argument "upload".
    std::string key = HoldUpload(h.GetSession().Handle(), up.Id(), name, declared, bytes);
    return h.Fire(up, "upload", {{"upload", key}});
}

// Files left in the cache, not counting the running server's own lock on it.
size_t FilesUnder(const fs::path& p) {
    size_t n = 0;
    // recursive_directory_iterator throws on a missing directory, so a cache that was never made
    // counts as zero files.
    if (fs::exists(p))
        for (auto& e : fs::recursive_directory_iterator(p))
            n += e.is_regular_file() && e.path() != p / ".owner";
    return n;
}

TEST(WebUpload, AcceptsAPictureByItsBytesAndLeavesNothingBehind) {
    testsupport::TempDir cache;
    HarnessOptions o;
    o.cacheRoot = cache.path();
    Harness h(o);
    auto& f = h.Open<LogoForm>();
    h.Run([&] { f.upload->Execute(); });
    bool opened = false;
    // The dialog counts as opened when an update for the upload's id carries request 1.
    for (const auto& c : h.CommandsOf("update")) opened |= c["id"] == f.upload->Id() && c["props"]["request"] == 1;
    EXPECT_TRUE(opened) << "Execute opens the browser's dialog";

    json reply = Send(h, *f.upload, "logo.PNG", kPng);
    // An empty command list means no error box was sent.
    EXPECT_TRUE(reply["commands"].empty()) << reply.dump();
    EXPECT_EQ(f.received, kPng);
    EXPECT_EQ(f.original, "logo.PNG");
    // The kept extension is lower case although the name sent was logo.PNG.
    EXPECT_EQ(f.tempFile.extension(), ".png");
    EXPECT_EQ(FilesUnder(cache.path()), 0u) << "the temporary file goes when the handler returns";
}

struct Refusal {
    const char* name;
    std::string bytes;
    uint64_t declared;
    const char* message;
};

class WebUploadRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(WebUploadRefusal, IsReportedAndWritesNothing) {
    testsupport::TempDir cache;
    HarnessOptions o;
    o.cacheRoot = cache.path();
    Harness h(o);
    auto& f = h.Open<LogoForm>();
    const Refusal& r = GetParam();
    json reply = Send(h, *f.upload, r.name, r.bytes, r.declared);
    // A refusal must be exactly one command, an error box whose text contains the case's message.
    ASSERT_EQ(reply["commands"].size(), 1u);
    EXPECT_EQ(reply["commands"][0]["kind"], "error");
    EXPECT_NE(reply["commands"][0]["text"].get<std::string>().find(r.message), std::string::npos);
    EXPECT_TRUE(f.original.empty()) << "the handler never runs";
    EXPECT_EQ(FilesUnder(cache.path()), 0u);
}

// Each case is named by the part before its first dot, e.g. "photo.png" gives "photo", so the four
// names stay distinct.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebUploadRefusal,
    ::testing::Values(Refusal{"photo.png", "MZ\x90\x00 not a picture", 0,
                              "type of file"},  // named .png, bytes say otherwise
                      Refusal{"big.png", kPng + std::string(100, 'x'), 0, "too large"},
                      Refusal{"huge.png", "", 50'000'000, "too large"},  // the browser sent only the size
                      Refusal{"empty.png", "", 0, "empty"}),
    [](const auto& info) { return std::string(info.param.name).substr(0, std::string(info.param.name).find('.')); });

TEST(WebUpload, AHeldFileServesOnlyItsSessionAndControlOnce) {
    testsupport::TempDir cache;
    HarnessOptions o;
    o.cacheRoot = cache.path();
    Harness h(o);
    auto& f = h.Open<LogoForm>();
    // The key is held under a different handle, so firing it in this session must not reach the
    // handler, now or after this session's own upload.
    std::string key = HoldUpload("0123456789abcdef", f.upload->Id(), "a.png", 0, kPng);  // another session's
    h.Fire(*f.upload, "upload", {{"upload", key}});
    EXPECT_TRUE(f.original.empty());
    Send(h, *f.upload, "b.png", kPng);
    EXPECT_EQ(f.original, "b.png");
    f.original.clear();
    h.Fire(*f.upload, "upload", {{"upload", key}});
    EXPECT_TRUE(f.original.empty());
}

TEST(WebUpload, FilterEntriesMatchTheFormatOfTheBytes) {
    // An empty filter accepts any bytes.
    EXPECT_TRUE(FileUpload::Accepts("", "anything"));
    EXPECT_TRUE(FileUpload::Accepts("image/*", kGif));
    EXPECT_TRUE(FileUpload::Accepts(".jpg, .png", kPng));
    EXPECT_TRUE(FileUpload::Accepts("image/png", kPng));
    EXPECT_FALSE(FileUpload::Accepts("image/png", kGif));
    EXPECT_FALSE(FileUpload::Accepts(".csv", "a,b\n1,2\n"));
}

class PlanForm : public Form {
public:
    PlanForm() : Form("PlanForm") {
        plan->SetBounds(0, 0, 600, 400);
        plan->SetMirrorChildren(false);
    }
    Panel* plan = new Panel(this, "plan");
};

// Many controls may run one set of pointer handlers (the tiles of a plan); one that is given
// a handler of its own afterwards takes a copy and leaves the others' set as it was.
TEST(WebPointer, SharedHandlersRunForEachSenderAndAnOwnHandlerCopiesThem) {
    Harness h;
    auto& f = h.Open<PlanForm>();
    std::vector<std::string> log;
    // Both tiles point at this one set; neither owns it.
    PointerHandlers shared;
    shared.OnMouseDown = [&](Control& c, const MouseEvent&) { log.push_back("down " + c.Name()); };
    Image *a = nullptr, *b = nullptr;
    h.Run([&] {
        a = new Image(f.plan, "a");
        b = new Image(f.plan, "b");
        a->SharePointer(shared);
        b->SharePointer(shared);
    });
    h.Fire(*a, "mousedown");
    h.Fire(*b, "mousedown");
    // Setting a handler through b->Pointer() gives b its own copy, so a's mouseup below logs
    // nothing and shared keeps no OnMouseUp.
    h.Run([&] { b->Pointer().OnMouseUp = [&](Control& c, const MouseEvent&) { log.push_back("up " + c.Name()); }; });
    h.Fire(*a, "mouseup");
    h.Fire(*b, "mousedown");
    h.Fire(*b, "mouseup");
    // Traced: a down, b down, a's up silent, b down, b up with its own handler.
    EXPECT_EQ((std::vector<std::string>{"down a", "down b", "down b", "up b"}), log);
    EXPECT_FALSE(shared.OnMouseUp);
}

TEST(WebPointer, EventsCarryButtonAndPositionAndDragsEndWhereDropped) {
    Harness h;
    auto& f = h.Open<PlanForm>();
    std::vector<std::string> log;
    Image* tile = nullptr;
    h.Run([&] {
        tile = new Image(f.plan, "tile1");
        // The tile starts at 48,24, and the grid of 24 lets it land on multiples of 24, such as
        // the drop at 72,48.
        tile->SetBounds(48, 24, 48, 48);
        tile->SetDragGrid(24);
        tile->Pointer().OnMouseDown = [&](Control&, const MouseEvent& e) {
            log.push_back("down " + std::to_string(e.button) + " " + std::to_string(e.x) + "," + std::to_string(e.y));
        };
        tile->Pointer().OnMouseUp = [&](Control& c, const MouseEvent& e) {
            log.push_back("up " + std::to_string(c.Left()) + "," + std::to_string(c.Top()));
        };
        tile->Pointer().OnEndDrag = [&](Control&, int l, int t) {
            log.push_back("drop " + std::to_string(l) + "," + std::to_string(t));
        };
        tile->Pointer().OnMouseEnter = [&](Control&) { log.push_back("enter"); };
    });
    // A control made after the first render reaches the browser as a create command.
    auto creates = h.CommandsOf("create");
    // Only the tile, made after the form was first rendered, produces a create command, under the
    // plan's id.
    ASSERT_EQ(creates.size(), 1u);
    EXPECT_EQ(creates[0]["parent"], f.plan->Id());
    json props = creates[0]["node"]["props"];
    EXPECT_EQ(props["dragGrid"], 24);
    for (const char* e : {"mousedown", "mouseup", "mouseenter"})
        EXPECT_NE(std::find(props["events"].begin(), props["events"].end(), e), props["events"].end()) << e;

    h.Fire(*tile, "mousedown", {{"button", 2}, {"x", 5}, {"y", 7}});
    h.Fire(*tile, "mouseenter");
    h.Fire(*tile, "mouseup", {{"button", 0}, {"x", 1}, {"y", 1}, {"left", 72}, {"top", 48}});
    // OnEndDrag runs before OnMouseUp, and the control has already moved when OnMouseUp reads Left
    // and Top.
    EXPECT_EQ((std::vector<std::string>{"down 2 5,7", "enter", "drop 72,48", "up 72,48"}), log);
    EXPECT_EQ(tile->Left(), 72);

    // Dragging turned off reaches the page: the browser keeps props it is not sent again.
    h.Run([&] { tile->SetDragGrid(0); });
    auto updates = h.CommandsOf("update");
    ASSERT_FALSE(updates.empty());
    // The last update must carry dragGrid 0 itself, since the browser keeps any prop that is not
    // sent again.
    EXPECT_EQ(updates.back()["props"]["dragGrid"], 0);
    log.clear();
    h.Fire(*tile, "mouseup", {{"button", 0}, {"x", 1}, {"y", 1}, {"left", 96}, {"top", 48}});
    // With the grid at 0, the release at left 96 leaves Left at 72.
    EXPECT_EQ(tile->Left(), 72);  // a release of an undraggable control moves nothing

    h.Run([&] { delete tile; });
    auto destroys = h.CommandsOf("destroy");
    ASSERT_EQ(destroys.size(), 1u);
    // The destroy names the same id that the create sent.
    EXPECT_EQ(destroys[0]["id"], creates[0]["node"]["id"]);
}

class TreeForm : public Form {
public:
    TreeForm() : Form("TreeForm") {
        // std::any_cast<int> throws unless Data holds an int, so every node is added with an int.
        tree->OnChange = [this](Control&) { chosen = std::any_cast<int>(tree->Selected()->Data); };
    }
    TreeView* tree = new TreeView(this, "Tree");
    int chosen = 0;
};

TEST(WebTree, FillsInOneUpdateAndReportsTheChosenNode) {
    Harness h;
    auto& f = h.Open<TreeForm>();
    TreeNode* ali = nullptr;
    h.Run([&] {
        // Between BeginUpdate and EndUpdate the clear and the four adds reach the browser as a
        // single update.
        f.tree->BeginUpdate();
        f.tree->Clear();
        TreeNode* g1 = f.tree->Add(nullptr, BiText("1:Managers"), 1);
        ali = f.tree->Add(g1, BiText("5:Ali"), 5);
        f.tree->Add(f.tree->Add(nullptr, BiText("3:Cashiers"), 3), BiText("7:Sara"), 7);
        f.tree->EndUpdate();
        f.tree->Select(g1);
    });
    auto updates = h.CommandsOf("update");
    ASSERT_EQ(updates.size(), 1u);
    json nodes = updates[0]["props"]["nodes"];
    // Only the two roots are at the top; Count below includes the children too, 4 in all.
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0]["children"][0]["text"], "5:Ali");
    EXPECT_EQ(f.tree->Count(), 4);

    // The node id set as the tree's value picks Ali; the change event then runs OnChange, which
    // reads data 5 at level 1, one below a root.
    h.SetValue(*f.tree, ali->Id());
    h.Fire(*f.tree, "change");
    EXPECT_EQ(f.chosen, 5);
    EXPECT_EQ(f.tree->Selected()->Level(), 1);
}

TEST(WebText, LabelWidthsComeFromTheClientFont) {
    int narrow = MeasureTextWidth("Table 1");
    int wide = MeasureTextWidth("Table 1 with a much longer caption");
    EXPECT_GT(narrow, 20);
    EXPECT_LT(narrow, 80);
    EXPECT_GT(wide, narrow * 3);
    // With the Font built from 26, the width must exceed 1.5 times narrow; for example, narrow 40
    // needs over 60.
    EXPECT_GT(MeasureTextWidth("Table 1", Font{"", 26, false, false, ""}), narrow * 3 / 2);
    EXPECT_GT(MeasureTextWidth("طاولة ١", {}, true), 10);
    // Empty text measures exactly 0.
    EXPECT_EQ(MeasureTextWidth(""), 0);
}

}  // namespace
