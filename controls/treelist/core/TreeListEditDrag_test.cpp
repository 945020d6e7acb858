// The tree list's in-place editing and drag decisions without a window: the
// notices of concluding and cancelling, vetoes, column moves, deleting the
// edited item, the Tab order, the drop-down entries, drop results, hover
// scrolling and where dragged columns land.
#include "controls/treelist/core/DragImageFade.h"
#include "controls/treelist/core/TreeListCore.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

struct EditNotice
{
    int code;
    CTreeListItem* item;
    int column;
    // On TLN_ENDEDIT the cases expect 0 after typed text was applied, and 1 after a cancel or when
    // nothing changed.
    int value1;
};

// Stands in for the window: the editor is a typed text, notices are
// recorded and answered as told.
class CEditingTree : public CTreeListCore
{
public:
    std::vector<EditNotice> notices;
    // When this is null, every notice is answered 0. Tests set a lambda that returns -1 for the
    // one code they want to veto.
    std::function<LONG_PTR(int code)> answer;
    // ShowEditor fills this with the cell's current text, so an editor the test never touches
    // reports the unchanged text.
    std::string typed;    // what the editor holds when it is hidden
    int shownColumn = -1; // where the editor is shown, -1 hidden
    // Counts calls to PlaceEditorAgain. The core calls it to put the editor back after a refused
    // conclusion, so tests compare the count before and after.
    int placedAgain = 0;
    // HideEditorWindow captures this, so tests can check that the typed text was written to the
    // cell before the editor went.
    std::string textAtHide; // the cell's text when its editor went
    std::vector<std::pair<int, CTreeListItem*>> dragNotices;

    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const EditNotice& n : notices)
            codes.push_back(n.code);
        return codes;
    }

protected:
    // Records each notice, then answers it through `answer`. The core can therefore be vetoed at
    // any step by the code it sends.
    LONG_PTR Notify(int nCode, CTreeListItem* pItem, int nColumn, int nValue1, int) override
    {
        notices.push_back({nCode, pItem, nColumn, nValue1});
        return answer ? answer(nCode) : 0;
    }
    // The source control is ignored. Drag notices are kept apart from edit notices so the drop
    // test can tell whether the parent was asked.
    LONG_PTR NotifyDrag(int nCode, CTreeListCore*, CTreeListItem* pItem) override
    {
        dragNotices.push_back({nCode, pItem});
        return answer ? answer(nCode) : 0;
    }
    // A cell without text gives an empty string rather than a null pointer.
    void ShowEditor(CTreeListItem* pItem, int nColumn) override
    {
        shownColumn = nColumn;
        LPCTSTR lpszText = pItem->GetText(nColumn);
        typed = lpszText ? lpszText : "";
    }
    // Reports the typed text but returns false while hidden, or when the shown column's editor
    // kind is 0. That lets the core tell a real editor from none.
    bool GetEditorText(CString& strText) override
    {
        strText = typed.c_str();
        return shownColumn >= 0 && GetColumn(shownColumn)->m_nEditor != 0;
    }
    // The cell text is read before shownColumn is reset, because GetEditItem and the shown column
    // are still valid only at this point.
    void HideEditorWindow() override
    {
        if (shownColumn >= 0 && GetEditItem())
            textAtHide = GetEditItem()->GetText(shownColumn);
        shownColumn = -1;
    }
    // Reshows the editor at whatever column the core still considers edited.
    void PlaceEditorAgain() override
    {
        ++placedAgain;
        shownColumn = GetEditColumn();
    }
};

class TreeListEditTest : public ::testing::Test
{
protected:
    // Makes four columns, all with editor kind 1. Item a gets "alpha", "10" and "on" in columns 0
    // to 2, and item b gets "beta".
    void SetUp() override
    {
        for (const char* name : {"Name", "Size", "State", "Kind"})
        {
            tree.InsertColumn(name);
            tree.GetColumn(tree.GetColumnCount() - 1)->m_nEditor = 1;
        }
        a = tree.InsertItem("alpha");
        b = tree.InsertItem("beta");
        a->SetText("10", 1);
        a->SetText("on", 2);
    }
    CEditingTree tree;
    CTreeListItem* a = nullptr;
    CTreeListItem* b = nullptr;
};

// Short names for the notice codes, so the expected sequences below read in the order the core
// sends them.
const int kHidden = TLN_EDITORHIDDEN;
const int kText = TLN_TEXTCHANGING;
const int kItem = TLN_ITEMCHANGING;
const int kEnd = TLN_ENDEDIT;

TEST_F(TreeListEditTest, EndAndCancelSendTheirNotices)
{
    struct Case
    {
        const char* name;
        const char* typed; // null: nothing typed
        bool cancel;
        int veto; // a code answered -1, 0 for none
        std::vector<int> codes;
        bool result;
        const char* textAfter;
        bool stillEditing;
    };
    // Vetoing TLN_TEXTCHANGING stops the sequence there, and vetoing TLN_ITEMCHANGING stops it one
    // step later. Either way EndEdit returns false, the typed "12" stays in the cell and editing
    // goes on. Escape after typing still hides with "12" in the cell, then puts back "10".
    const Case cases[] = {
        {"enter unchanged", nullptr, false, 0, {kHidden, kEnd}, true, "10", false},
        {"enter changed", "12", false, 0, {kHidden, kText, kItem, kEnd}, true, "12", false},
        {"escape after typing", "12", true, 0, {kHidden, kEnd}, true, "10", false},
        {"-420 refused", "12", false, kText, {kHidden, kText}, false, "12", true},
        {"-421 refused", "12", false, kItem, {kHidden, kText, kItem}, false, "12", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tree.BeginEdit(a, 1));
        EXPECT_EQ(tree.shownColumn, 1);
        if (c.typed)
            tree.typed = c.typed;
        tree.notices.clear();
        int veto = c.veto;
        // The veto is captured by value, because the lambda outlives the loop iteration's Case
        // reference.
        tree.answer = [veto](int code) { return code == veto ? -1 : 0; };
        // Saved so a refused case can prove the editor was placed again exactly once.
        int placed = tree.placedAgain;
        EXPECT_EQ(c.cancel ? tree.CancelEdit() : tree.EndEdit(), c.result);
        EXPECT_EQ(tree.Codes(), c.codes);
        // the typed text reached the cell before its editor went
        EXPECT_EQ(tree.textAtHide, c.typed ? c.typed : "10");
        EXPECT_STREQ(a->GetText(1), c.textAfter);
        EXPECT_EQ(tree.IsEditing(), c.stillEditing);
        if (c.stillEditing)
        {
            // the editor is back with the typed text
            EXPECT_EQ(tree.placedAgain, placed + 1);
            EXPECT_EQ(tree.shownColumn, 1);
            tree.answer = nullptr;
            tree.typed = "10";
            // Concludes the still-open edit with the original text, so the next case starts with
            // no edit in progress.
            EXPECT_TRUE(tree.EndEdit());
        }
        else
        {
            // Only the "enter changed" case ends with 0. Unchanged text and Escape both report 1.
            EXPECT_EQ(tree.notices.back().value1, c.typed && !c.cancel ? 0 : 1);
        }
        EXPECT_FALSE(tree.IsEditing());
        // Restores the cell, since a refused case leaves "12" in column 1.
        a->SetText("10", 1);
    }
}

TEST_F(TreeListEditTest, ReadOnlyStyleAndNestedRequests)
{
    // With TLC_READONLY nothing can begin. Without an edit in progress, EndEdit and CancelEdit
    // both return false.
    tree.SetStyle(TLC_READONLY);
    EXPECT_FALSE(tree.BeginEdit(a, 0));
    EXPECT_FALSE(tree.IsEditing());
    tree.SetStyle(0);
    EXPECT_FALSE(tree.EndEdit());
    EXPECT_FALSE(tree.CancelEdit());

    // a parent that starts another edit while one is concluded is refused
    ASSERT_TRUE(tree.BeginEdit(a, 0));
    tree.typed = "gamma";
    bool nested = true;
    // Inside the TLN_TEXTCHANGING notice, the test expects BeginEdit on b to fail while the nested
    // EndEdit and CancelEdit return true. The outer EndEdit still commits "gamma" and ends the
    // edit.
    tree.answer = [&](int code)
    {
        if (code == kText)
            nested = tree.BeginEdit(b, 0) || !tree.EndEdit() || !tree.CancelEdit();
        return 0;
    };
    EXPECT_TRUE(tree.EndEdit());
    EXPECT_FALSE(nested);
    EXPECT_STREQ(a->GetText(0), "gamma");
    EXPECT_FALSE(tree.IsEditing());
}

// Moving within the same item sends only TLN_EDITORHIDDEN and TLN_TEXTCHANGING for the column
// being left, with no item change or end notice.
TEST_F(TreeListEditTest, MovingToAnotherColumnConcludesTheColumn)
{
    ASSERT_TRUE(tree.BeginEdit(a, 0));
    tree.typed = "alef";
    tree.notices.clear();
    ASSERT_TRUE(tree.BeginEdit(a, 2));
    EXPECT_EQ(tree.Codes(), (std::vector<int>{kHidden, kText}));
    EXPECT_EQ(tree.GetEditColumn(), 2);
    EXPECT_EQ(tree.shownColumn, 2);

    // a refused column change: the old text back, the editor where it was
    tree.typed = "off";
    // With TLN_TEXTCHANGING vetoed, the move to column 1 fails. The typed "off" is dropped, column
    // 2 keeps "on", and the editor stays on column 2.
    tree.answer = [](int code) { return code == kText ? -1 : 0; };
    EXPECT_FALSE(tree.BeginEdit(a, 1));
    EXPECT_STREQ(a->GetText(2), "on");
    EXPECT_EQ(tree.GetEditColumn(), 2);
    EXPECT_EQ(tree.shownColumn, 2);
    EXPECT_TRUE(tree.IsEditing());

    // Escape puts back every column, the first move included
    tree.answer = nullptr;
    tree.notices.clear();
    // Cancelling undoes every column touched since BeginEdit, so column 0's "alef" from the first
    // move reverts to "alpha".
    EXPECT_TRUE(tree.CancelEdit());
    EXPECT_STREQ(a->GetText(0), "alpha");
    EXPECT_EQ(tree.Codes(), (std::vector<int>{kHidden, kEnd}));
    EXPECT_EQ(tree.notices.back().value1, 1);
}

TEST_F(TreeListEditTest, AnotherItemConcludesOrRevertsTheEdit)
{
    struct Case
    {
        int veto;
        bool begun;
        std::vector<int> codes;
        int endValue;
        const char* name0;
        const char* size;
    };
    // Each case edits column 0 ("alef") and then column 1 ("11") of item a before moving to b.
    // With no veto, both stay and b's edit begins. Vetoing the text change keeps the earlier
    // column's "alef" but drops "11". Vetoing the item change reverts both columns. Every case
    // ends with TLN_ENDEDIT carrying 0 and no edit in progress unless b began.
    const Case cases[] = {
        {0, true, {kHidden, kText, kItem, kEnd}, 0, "alef", "11"},
        {kText, false, {kHidden, kText, kEnd}, 0, "alef", "10"},
        {kItem, false, {kHidden, kText, kItem, kEnd}, 0, "alpha", "10"},
    };
    for (const Case& c : cases)
    {
        a->SetText("alpha", 0);
        a->SetText("10", 1);
        ASSERT_TRUE(tree.BeginEdit(a, 0));
        tree.typed = "alef";
        ASSERT_TRUE(tree.BeginEdit(a, 1));
        tree.typed = "11";
        tree.notices.clear();
        int veto = c.veto;
        tree.answer = [veto](int code) { return code == veto ? -1 : 0; };
        EXPECT_EQ(tree.BeginEdit(b, 0), c.begun) << c.veto;
        EXPECT_EQ(tree.Codes(), c.codes) << c.veto;
        EXPECT_EQ(tree.notices.back().value1, c.endValue);
        EXPECT_STREQ(a->GetText(0), c.name0);
        EXPECT_STREQ(a->GetText(1), c.size);
        EXPECT_EQ(tree.GetEditItem(), c.begun ? b : nullptr);
        tree.answer = nullptr;
        // Clears any edit left open; if none is open it just returns false.
        tree.CancelEdit();
    }
    // nothing changed: -422 with 1 for the old item
    ASSERT_TRUE(tree.BeginEdit(a, 2));
    tree.notices.clear();
    ASSERT_TRUE(tree.BeginEdit(b, 2));
    EXPECT_EQ(tree.Codes(), (std::vector<int>{kHidden, kEnd}));
    EXPECT_EQ(tree.notices.back().item, a);
    EXPECT_EQ(tree.notices.back().value1, 1);
}

TEST_F(TreeListEditTest, DeletingTheEditedItemEndsTheEditWithoutNotices)
{
    // The first pass deletes the edited child itself. The second edits a new child "again" of b
    // and deletes b, the edited item's parent.
    CTreeListItem* child = tree.InsertItem("child", 0, b);
    for (CTreeListItem* doomed : {child, b})
    {
        CTreeListItem* edited = doomed == b ? tree.InsertItem("again", 0, b) : child;
        ASSERT_TRUE(tree.BeginEdit(edited, 1));
        tree.typed = "typed";
        tree.notices.clear();
        tree.DeleteItem(doomed);
        // Only selection notices may come from a delete. The edit ends silently, and a later
        // EndEdit finds nothing to conclude.
        for (const EditNotice& n : tree.notices)
            EXPECT_EQ(n.code, TLN_SELCHANGING);
        EXPECT_FALSE(tree.IsEditing());
        EXPECT_EQ(tree.shownColumn, -1);
        EXPECT_FALSE(tree.EndEdit());
    }
    // a parent deleting the item from a conclusion's notice
    ASSERT_TRUE(tree.BeginEdit(a, 0));
    tree.typed = "changed";
    // The parent deletes the edited item from within the text-change notice. EndEdit must still
    // return true and leave no edit behind.
    tree.answer = [&](int code)
    {
        if (code == kText)
            tree.DeleteItem(a);
        return 0;
    };
    EXPECT_TRUE(tree.EndEdit());
    EXPECT_FALSE(tree.IsEditing());
}

TEST(TreeListEditColumns, TabOrderSkipsReadOnlyFields)
{
    CEditingTree tree;
    // editor kinds of columns 0..4; displayed in the order 0 3 1 4 (2 hidden)
    const int kinds[] = {1, 0, 2, 1, 0};
    for (int kind : kinds)
    {
        tree.InsertColumn("c");
        tree.GetColumn(tree.GetColumnCount() - 1)->m_nEditor = kind;
    }
    // Tab follows display order and skips kind-0 columns. From 0 forward the next is 3. From 3
    // forward only kind-0 columns 1 and 4 remain, giving -1. From 4 back, 1 is skipped and 3 is
    // reached. Column 2 is not displayed, so it has no neighbour.
    tree.GetDisplayOrder() = {0, 3, 1, 4};
    struct Case
    {
        int from;
        bool back;
        int next;
    };
    const Case cases[] = {
        {0, false, 3}, {3, false, -1}, {1, false, -1}, {4, true, 3}, {3, true, 0}, {0, true, -1}, {2, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree.GetNextEditColumn(c.from, c.back), c.next) << c.from << (c.back ? " back" : "");
}

TEST(TreeListEditColumns, ChoicesKeepEmptyPieces)
{
    struct Case
    {
        const char* choices;
        std::vector<std::string> entries;
    };
    // Choices split on '|' with empty pieces kept. "|x|" gives three entries, and an empty string
    // gives one empty entry rather than none.
    const Case cases[] = {
        {"a||b", {"a", "", "b"}},
        {"one", {"one"}},
        {"", {""}},
        {"|x|", {"", "x", ""}},
    };
    for (const Case& c : cases)
    {
        CTreeListColumn column;
        column.m_strChoices = c.choices;
        std::vector<std::string> entries;
        for (const CString& s : column.GetChoices())
            entries.push_back(static_cast<LPCTSTR>(s));
        EXPECT_EQ(entries, c.entries) << c.choices;
    }
}

TEST(TreeListDrag, DropResults)
{
    CEditingTree source, target;
    for (CEditingTree* t : {&source, &target})
        t->InsertColumn("Name");
    CTreeListItem* top = source.InsertItem("top");
    CTreeListItem* sub = source.InsertItem("sub", 0, top);
    CTreeListItem* subChild = source.InsertItem("sub child", 0, sub);
    CTreeListItem* other = source.InsertItem("other", 0, top);
    CTreeListItem* distant = source.InsertItem("distant");
    CTreeListItem* there = target.InsertItem("there");
    // Allows dropping within the control, onto the dragged item itself, and at the root.
    const DWORD kWithin = TLC_DROP | TLC_DROPTHIS | TLC_DROPROOT;
    struct Case
    {
        const char* name;
        CEditingTree* on;
        DWORD style;
        CTreeListItem* selected;
        CTreeListItem* over;
        bool refuse;
        int result;
    };
    // Dropping onto the dragged item or its subtree changes nothing. A root drop of a top-level
    // item changes nothing. Another control accepts an empty area only with TLC_DROPROOT, and no
    // drop style at all refuses.
    const Case cases[] = {
        {"onto itself", &source, kWithin, sub, sub, false, TLD_NOCHANGE},
        {"into its subtree", &source, kWithin, sub, subChild, false, TLD_NOCHANGE},
        {"onto another item", &source, kWithin, sub, distant, false, TLD_ONITEM},
        {"refused by the parent", &source, kWithin, sub, other, true, TLD_NONE},
        {"empty area, nested item", &source, kWithin, sub, nullptr, false, TLD_TOROOT},
        {"empty area, top-level item", &source, kWithin, distant, nullptr, false, TLD_NOCHANGE},
        {"within, no root drops", &source, TLC_DROP | TLC_DROPTHIS, sub, nullptr, false, TLD_NOCHANGE},
        {"within not allowed", &source, TLC_DROP, sub, distant, false, TLD_NOCHANGE},
        {"other control, item", &target, TLC_DROP, sub, there, false, TLD_ONITEM},
        {"other control, refused", &target, TLC_DROP, sub, there, true, TLD_NONE},
        {"other control, empty", &target, TLC_DROP, sub, nullptr, false, TLD_NONE},
        {"other control, root", &target, TLC_DROP | TLC_DROPROOT, sub, nullptr, false, TLD_TOROOT},
        {"no drop target", &target, 0, sub, there, false, TLD_NONE},
    };
    for (const Case& c : cases)
    {
        source.SelectItem(c.selected, 0, false, false);
        c.on->SetStyle(c.style);
        bool refuse = c.refuse;
        // Only TLN_DRAGOVER is vetoed, which is how the parent refuses a drop onto an item.
        c.on->answer = [refuse](int code) { return code == TLN_DRAGOVER && refuse ? -1 : 0; };
        c.on->dragNotices.clear();
        EXPECT_EQ(c.on->QueryDrop(&source, c.over), c.result) << c.name;
        // only an item asks the parent
        bool asked = !c.on->dragNotices.empty();
        // The parent is asked only when the pointer is over an item the drop could land on. Empty
        // areas and no-change cases never send a drag notice.
        EXPECT_EQ(asked, c.result == TLD_ONITEM || (c.refuse && c.result == TLD_NONE)) << c.name;
    }
    // a second selected item at the dragged item's depth guards its subtree
    source.SetStyle(kWithin | TLC_MULTIPLESELECT);
    source.SelectItem(sub, 0, false, false);
    source.SelectItem(other, 0, true, false);
    ASSERT_TRUE(sub->IsSelected());
    ASSERT_TRUE(other->IsSelected());
    EXPECT_EQ(source.QueryDrop(&source, subChild), TLD_NOCHANGE);
}

TEST(TreeListDrag, HoverScrolling)
{
    // rows 20 high; an area of 100 shows rows top..top+4, of 110 a sixth in part
    struct Case
    {
        int row, top, height, direction;
    };
    // With top 5 and height 100, rows 5 to 9 are visible. Row 5 scrolls up, row 9 scrolls down,
    // and row 8 stays. With height 110, row 10 is partly visible and scrolls down while row 9
    // stays. Row -1, and row 0 when already at the top, give 0.
    const Case cases[] = {
        {0, 0, 100, 0},  {5, 5, 100, -1}, {9, 5, 100, 1},  {8, 5, 100, 0},
        {10, 5, 110, 1}, {9, 5, 110, 0},  {-1, 5, 100, 0}, {3, 0, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTreeListCore::HoverScrollDirection(c.row, c.top, c.height, 20), c.direction)
            << c.row << " " << c.top << " " << c.height;
}

TEST(TreeListDrag, ColumnDropPositions)
{
    CEditingTree tree;
    for (int width : {100, 40, 60}) // columns 0, 1, 2
        tree.InsertColumn("c", TLF_DEFAULT, width);
    // boundaries at 0, 100, 140, 200; the header's band 20 pixels high
    struct Case
    {
        int x, y;
        bool found;
        int after;
    };
    // The column goes after the column whose midpoint lies left of x. 49 is left of column 0's
    // midpoint 50, so the result is -1. 125 is past column 1's midpoint 120, so it is 1. The cases
    // accept x from -16 to 216 and y from 0 to 19. On failure `after` keeps its -9.
    const Case cases[] = {
        {-16, 5, true, -1},
        {10, 5, true, -1},
        {49, 5, true, -1},
        {51, 5, true, 0},
        {99, 5, true, 0},
        {116, 5, true, 0},
        {125, 5, true, 1},
        {139, 5, true, 1},
        {171, 5, true, 2},
        {216, 0, true, 2},
        {216, 19, true, 2},
        // beyond the band: no place, so the column stays
        {-17, 5, false, -9},
        {217, 5, false, -9},
        {240, 5, false, -9},
        {500, 5, false, -9},
        {100, -1, false, -9},
        {100, 20, false, -9},
        {100, 50, false, -9},
    };
    for (const Case& c : cases)
    {
        int after = -9;
        EXPECT_EQ(tree.GetColumnDropPosition(c.x, c.y, 20, after), c.found) << c.x << ", " << c.y;
        EXPECT_EQ(after, c.after) << c.x << ", " << c.y;
    }
    struct Move
    {
        int column, after;
        std::vector<int> order;
    };
    // Each move starts from the order the previous move left. Moving a column after itself, or
    // after its current predecessor, leaves the order as it is. After -1 means first.
    const Move moves[] = {
        {0, 2, {1, 2, 0}}, // past the end: last
        {0, 0, {1, 2, 0}}, // onto its own place
        {2, 1, {1, 2, 0}}, // after the column before it: unchanged
        {0, -1, {0, 1, 2}}, {1, 2, {0, 2, 1}},
    };
    for (const Move& m : moves)
    {
        tree.MoveColumn(m.column, m.after);
        EXPECT_EQ(tree.GetDisplayOrder(), m.order) << m.column << " after " << m.after;
    }
}

} // namespace

namespace
{

TEST(TreeListDrag, DragImageFadesFromTheCentre)
{
    const int n = 320;
    // The all-ones fill marks never-painted pixels, as the last check's comment says.
    std::vector<uint32_t> pixels(n * n, 0xFFFFFFFFu);
    pixels[160 * n + 160] = 0x00FF8040; // the centre: opacity 160
    pixels[160 * n + 240] = 0x00FF8040; // 80 pixels out: 80
    pixels[0] = 0x00FF8040;             // beyond the circle: nothing
    pixels[1] = 0x00000000;             // painted black stays painted
    FadeDragImage(pixels.data(), n);
    // The centre gets opacity 160, and each colour channel is scaled by 160/255, so the result is
    // premultiplied. 80 pixels out, the opacity halves to 80.
    EXPECT_EQ(pixels[160 * n + 160],
              (160u << 24) | ((255u * 160 / 255) << 16) | ((0x80u * 160 / 255) << 8) | (0x40u * 160 / 255));
    EXPECT_EQ(pixels[160 * n + 240] >> 24, 80u);
    EXPECT_EQ(pixels[160 * n + 240] & 0xFF, 0x40u * 80 / 255);
    // Both the corner outside the circle and the pixel painted black are expected to end as 0.
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[1], 0u);
    EXPECT_EQ(pixels[5 * n + 7], 0u); // never painted: transparent
}

} // namespace
