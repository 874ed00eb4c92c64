// The undo history: sequences of changes, undos and redos as tables, each
// row with the list it must leave; the picture an opening keeps; the limit.
#include "BubbleHistory.h"

#include "Bildkern2.h"
#include "BubbleList.h"
#include "TDynaArray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The list, its picture and its history; changes are made as the main
// window makes them, and the history is told.
class Scene {
public:
    Scene() : picture(newdib(4, 4, 24, nullptr, 0)) {}
    ~Scene()
    {
        ClearBubbles(list);
        deldib(picture);
    }

    void place(const char* text, int left)
    {
        auto* b = static_cast<PBubble>(list.Add());
        *b = TBubble{left, 0, left + 10, 10, left, 20, nullptr};
        b->Text = NewTextBuffer(text ? TKeptText(text) : std::nullopt);
        history.Placed(list, BubbleCount(list) - 1);
    }
    void remove(int i)
    {
        history.Removing(list, i);
        RemoveBubble(list, i);
    }
    void text(int i, const char* text)
    {
        TBubble& b = BubbleAt(list, i);
        const TKeptText before = KeepText(b.Text);
        std::free(b.Text);
        b.Text = NewTextBuffer(TKeptText(text));
        history.TextReplaced(list, i, before);
    }
    void move(int i, int dx, bool joinable)
    {
        TBubble& b = BubbleAt(list, i);
        const TBubbleShape before = ShapeOf(b);
        TBubbleShape after = before;
        after.Left += dx;
        after.Right += dx;
        after.TipX += dx;
        SetShape(b, after);
        history.ShapeChanged({i, before, after}, joinable);
    }
    void order(int from, int to)
    {
        MoveBubble(list, from, to);
        history.Reordered(from, to);
    }
    // Opens a new 2 × 2 picture; a bubble being placed (the last one) is
    // left out of what the history keeps when Placing.
    void open(bool placing = false)
    {
        history.PictureReplacing(picture, list, BubbleCount(list) - (placing ? 1 : 0));
        picture = newdib(2, 2, 24, nullptr, 0);
        ClearBubbles(list);
    }
    // Opens a project: a new 2 × 2 picture that comes with its own bubbles,
    // one "text@left" for each.
    void openProject(const std::vector<std::pair<const char*, int>>& bubbles)
    {
        open();
        for (const auto& [text, left] : bubbles)
            InsertBubble(list, BubbleCount(list), {{left, 0, left + 10, 10, left, 20}, TKeptText(text)});
    }
    THistoryResult undo() { return history.Undo(picture, list); }
    THistoryResult redo() { return history.Redo(picture, list); }

    // "text@left" for each bubble, oldest first; "-" for no text.
    std::string shown() const
    {
        std::string out;
        for (int i = 0; i < BubbleCount(list); ++i) {
            const TBubble& b = BubbleAt(list, i);
            if (!out.empty())
                out += ' ';
            out += (b.Text ? std::string(b.Text) : std::string("-")) + "@" + std::to_string(b.Left);
            // The tip and the right edge move with the bubble.
            EXPECT_EQ(b.Right, b.Left + 10);
            EXPECT_EQ(b.TipX, b.Left);
        }
        return out;
    }

    PBubble current = nullptr;
    TDynaArray list{sizeof(TBubble), reinterpret_cast<void**>(&current)};
    TDib picture;
    TBubbleHistory history;
};

enum class Do { Place, Remove, Text, Move, Nudge, Order, Undo, Redo };

struct Step {
    Do what;
    int a = 0;        // index, or left edge for Place, or From
    int b = 0;        // distance for Move/Nudge, To for Order
    const char* text = nullptr;
    const char* expected = "";
};

void run(const std::vector<Step>& steps)
{
    Scene scene;
    int row = 0;
    for (const Step& s : steps) {
        switch (s.what) {
        case Do::Place: scene.place(s.text, s.a); break;
        case Do::Remove: scene.remove(s.a); break;
        case Do::Text: scene.text(s.a, s.text); break;
        case Do::Move: scene.move(s.a, s.b, false); break;
        case Do::Nudge: scene.move(s.a, s.b, true); break;
        case Do::Order: scene.order(s.a, s.b); break;
        case Do::Undo: scene.undo(); break;
        case Do::Redo: scene.redo(); break;
        }
        EXPECT_EQ(scene.shown(), s.expected) << "after row " << row;
        ++row;
    }
}

TEST(History, EveryKindOfChangeUndoneAndRedone)
{
    run({
        {Do::Place, 10, 0, "A", "A@10"},
        {Do::Place, 20, 0, "B", "A@10 B@20"},
        {Do::Place, 30, 0, "C", "A@10 B@20 C@30"},
        {Do::Move, 0, 5, nullptr, "A@15 B@20 C@30"},
        {Do::Text, 0, 0, "X", "X@15 B@20 C@30"},
        {Do::Order, 0, 2, nullptr, "B@20 C@30 X@15"},
        {Do::Remove, 2, 0, nullptr, "B@20 C@30"},
        {Do::Undo, 0, 0, nullptr, "B@20 C@30 X@15"},
        {Do::Undo, 0, 0, nullptr, "X@15 B@20 C@30"},
        {Do::Undo, 0, 0, nullptr, "A@15 B@20 C@30"},
        {Do::Undo, 0, 0, nullptr, "A@10 B@20 C@30"},
        {Do::Undo, 0, 0, nullptr, "A@10 B@20"},
        {Do::Undo, 0, 0, nullptr, "A@10"},
        {Do::Undo, 0, 0, nullptr, ""},
        {Do::Undo, 0, 0, nullptr, ""}, // nothing more to undo
        {Do::Redo, 0, 0, nullptr, "A@10"},
        {Do::Redo, 0, 0, nullptr, "A@10 B@20"},
        {Do::Redo, 0, 0, nullptr, "A@10 B@20 C@30"},
        {Do::Redo, 0, 0, nullptr, "A@15 B@20 C@30"},
        {Do::Redo, 0, 0, nullptr, "X@15 B@20 C@30"},
        {Do::Redo, 0, 0, nullptr, "B@20 C@30 X@15"},
        {Do::Redo, 0, 0, nullptr, "B@20 C@30"},
        {Do::Redo, 0, 0, nullptr, "B@20 C@30"}, // nothing more to redo
    });
}

TEST(History, PlacesAndOrderInTheMiddle)
{
    run({
        {Do::Place, 10, 0, "A", "A@10"},
        {Do::Place, 20, 0, "B", "A@10 B@20"},
        {Do::Place, 30, 0, "C", "A@10 B@20 C@30"},
        {Do::Remove, 1, 0, nullptr, "A@10 C@30"},
        {Do::Undo, 0, 0, nullptr, "A@10 B@20 C@30"}, // back in its place
        {Do::Order, 2, 0, nullptr, "C@30 A@10 B@20"},
        {Do::Order, 1, 2, nullptr, "C@30 B@20 A@10"},
        {Do::Undo, 0, 0, nullptr, "C@30 A@10 B@20"},
        {Do::Undo, 0, 0, nullptr, "A@10 B@20 C@30"},
        {Do::Redo, 0, 0, nullptr, "C@30 A@10 B@20"},
        // A new change ends what could be redone.
        {Do::Remove, 0, 0, nullptr, "A@10 B@20"},
        {Do::Redo, 0, 0, nullptr, "A@10 B@20"},
        {Do::Undo, 0, 0, nullptr, "C@30 A@10 B@20"},
        {Do::Undo, 0, 0, nullptr, "A@10 B@20 C@30"},
    });
}

TEST(History, ArrowKeysOnOneBubbleAreOneStep)
{
    run({
        {Do::Place, 10, 0, "A", "A@10"},
        {Do::Place, 50, 0, "B", "A@10 B@50"},
        {Do::Nudge, 0, 1, nullptr, "A@11 B@50"},
        {Do::Nudge, 0, 1, nullptr, "A@12 B@50"},
        {Do::Nudge, 0, 10, nullptr, "A@22 B@50"},
        {Do::Undo, 0, 0, nullptr, "A@10 B@50"},
        {Do::Redo, 0, 0, nullptr, "A@22 B@50"},
        // After a redo, a nudge is a step of its own.
        {Do::Nudge, 0, 1, nullptr, "A@23 B@50"},
        // Another bubble: its own step.
        {Do::Nudge, 1, -1, nullptr, "A@23 B@49"},
        // A drag in between ends the run.
        {Do::Move, 1, 5, nullptr, "A@23 B@54"},
        {Do::Nudge, 1, 1, nullptr, "A@23 B@55"},
        {Do::Undo, 0, 0, nullptr, "A@23 B@54"},
        {Do::Undo, 0, 0, nullptr, "A@23 B@49"},
        {Do::Undo, 0, 0, nullptr, "A@23 B@50"},
        {Do::Undo, 0, 0, nullptr, "A@22 B@50"},
        {Do::Undo, 0, 0, nullptr, "A@10 B@50"},
    });
}

TEST(History, TextsAndTheirAbsence)
{
    run({
        {Do::Place, 10, 0, "", "@10"},
        {Do::Text, 0, 0, "Hallo\r\nWelt", "Hallo\r\nWelt@10"},
        {Do::Text, 0, 0, "", "@10"},
        {Do::Undo, 0, 0, nullptr, "Hallo\r\nWelt@10"},
        {Do::Undo, 0, 0, nullptr, "@10"},
        {Do::Undo, 0, 0, nullptr, ""},
        {Do::Redo, 0, 0, nullptr, "@10"},
    });
    Scene scene;
    scene.place("Gleich", 0);
    const std::size_t steps = scene.history.UndoCount();
    scene.text(0, "Gleich"); // unchanged: no step
    EXPECT_EQ(scene.history.UndoCount(), steps);
    scene.move(0, 0, false); // not moved: no step
    scene.order(0, 0);
    EXPECT_EQ(scene.history.UndoCount(), steps);
}

TEST(History, UndoneBubblesHaveTheirOwnBuffers)
{
    Scene scene;
    scene.place("Eins", 0);
    scene.place("Zwei", 20);
    scene.remove(1); // frees its buffer; the sanitizer build sees any later use
    scene.undo();
    const char* restored = BubbleAt(scene.list, 1).Text;
    ASSERT_NE(restored, nullptr);
    EXPECT_STREQ(restored, "Zwei");
    // Changing the restored text leaves what the history keeps alone.
    scene.text(1, "Drei");
    scene.undo();
    EXPECT_STREQ(BubbleAt(scene.list, 1).Text, "Zwei");
    scene.redo();
    EXPECT_STREQ(BubbleAt(scene.list, 1).Text, "Drei");
}

TEST(History, ResultNamesTheChangedBubble)
{
    Scene scene;
    scene.place("A", 0);
    scene.place("B", 20);
    scene.order(0, 1);
    THistoryResult r = scene.undo();
    EXPECT_TRUE(r.Done);
    EXPECT_EQ(r.Index, 0);
    r = scene.redo();
    EXPECT_EQ(r.Index, 1);
    scene.remove(0);
    r = scene.undo();
    EXPECT_EQ(r.Index, 0);
    r = scene.redo();
    EXPECT_TRUE(r.Done);
    EXPECT_EQ(r.Index, -1); // it is gone
    EXPECT_FALSE(r.PictureChanged);
    scene.redo();
    EXPECT_FALSE(scene.redo().Done);
}

TEST(History, OpeningKeepsTheOldPictureAndItsBubbles)
{
    Scene scene;
    scene.place("A", 10);
    scene.place("B", 20);
    const std::uint8_t* const oldBits = scene.picture.Bits;
    scene.open();
    const std::uint8_t* const newBits = scene.picture.Bits;
    EXPECT_EQ(scene.shown(), "");
    scene.place("C", 30);

    EXPECT_EQ(scene.undo().Index, -1);
    EXPECT_EQ(scene.shown(), "");
    const THistoryResult r = scene.undo();
    EXPECT_TRUE(r.PictureChanged);
    EXPECT_EQ(scene.shown(), "A@10 B@20");
    EXPECT_EQ(scene.picture.Bits, oldBits);
    EXPECT_EQ(scene.picture.Info->bmiHeader.biWidth, 4);
    // The steps before the opening are gone with it.
    EXPECT_FALSE(scene.history.CanUndo());

    scene.redo();
    EXPECT_EQ(scene.picture.Bits, newBits);
    EXPECT_EQ(scene.shown(), "");
    scene.redo();
    EXPECT_EQ(scene.shown(), "C@30");

    // Undone again, then a change on the old picture: the new picture, kept
    // for a redo, is released (the sanitizer build checks it is, once).
    scene.undo();
    scene.undo();
    EXPECT_EQ(scene.picture.Bits, oldBits);
    scene.move(0, 1, false);
    EXPECT_FALSE(scene.history.CanRedo());
    EXPECT_EQ(scene.shown(), "A@11 B@20");
    scene.undo();
    EXPECT_EQ(scene.shown(), "A@10 B@20");
}

TEST(History, OpeningAProjectIsOneStepWithItsBubbles)
{
    Scene scene;
    scene.place("A", 10);
    const std::uint8_t* const oldBits = scene.picture.Bits;
    scene.openProject({{"X", 1}, {"Y", 2}, {"Z", 3}});
    const std::uint8_t* const projectBits = scene.picture.Bits;
    EXPECT_EQ(scene.shown(), "X@1 Y@2 Z@3");
    EXPECT_EQ(scene.history.UndoCount(), 1u);
    scene.place("P", 40);

    scene.undo();
    EXPECT_EQ(scene.shown(), "X@1 Y@2 Z@3");
    // One step takes the whole project away and brings the old page back.
    EXPECT_TRUE(scene.undo().PictureChanged);
    EXPECT_EQ(scene.shown(), "A@10");
    EXPECT_EQ(scene.picture.Bits, oldBits);
    EXPECT_FALSE(scene.history.CanUndo());

    EXPECT_TRUE(scene.redo().PictureChanged);
    EXPECT_EQ(scene.shown(), "X@1 Y@2 Z@3");
    EXPECT_EQ(scene.picture.Bits, projectBits);
    scene.redo();
    EXPECT_EQ(scene.shown(), "X@1 Y@2 Z@3 P@40");
}

TEST(History, OpeningAProjectLargerThanTheLimitStaysUndoable)
{
    // More bubbles than the history keeps steps: the opening is still there.
    PBubble current = nullptr;
    TDynaArray list{sizeof(TBubble), reinterpret_cast<void**>(&current)};
    TDib picture = newdib(4, 4, 24, nullptr, 0);
    const std::uint8_t* const oldBits = picture.Bits;
    TBubbleHistory history(10);
    history.PictureReplacing(picture, list, 0);
    picture = newdib(2, 2, 24, nullptr, 0);
    for (int i = 0; i < 25; ++i)
        InsertBubble(list, i, {{i, 0, i + 10, 10, i, 20}, TKeptText("b")});
    EXPECT_TRUE(history.Undo(picture, list).PictureChanged);
    EXPECT_EQ(BubbleCount(list), 0);
    EXPECT_EQ(picture.Bits, oldBits);
    history.Redo(picture, list);
    EXPECT_EQ(BubbleCount(list), 25);
    ClearBubbles(list);
    history.Clear();
    deldib(picture);
}

TEST(History, OpeningWhilePlacingLeavesTheUnfinishedBubbleOut)
{
    Scene scene;
    scene.place("A", 10);
    scene.place(nullptr, 20); // being placed: no text yet
    scene.open(true);
    scene.undo();
    EXPECT_EQ(scene.shown(), "A@10");
}

TEST(History, HoldsAtLeastAHundredSteps)
{
    Scene scene;
    EXPECT_GE(scene.history.Limit(), 100u);
    scene.place("A", 0);
    for (int i = 0; i < 150; ++i)
        scene.move(0, 1, false);
    EXPECT_EQ(scene.shown(), "A@150");
    for (int i = 0; i < 150; ++i)
        EXPECT_TRUE(scene.undo().Done) << i;
    EXPECT_EQ(scene.shown(), "A@0");
}

TEST(History, DropsTheOldestStepsBeyondItsLimit)
{
    TBubbleHistory history(5);
    PBubble current = nullptr;
    TDynaArray list(sizeof(TBubble), reinterpret_cast<void**>(&current));
    TDib picture = newdib(4, 4, 24, nullptr, 0);
    InsertBubble(list, 0, {{0, 0, 10, 10, 0, 20}, std::string("A")});
    // An opening at the start: dropped with its picture once it is too old.
    history.PictureReplacing(newdib(3, 3, 24, nullptr, 0), list, 1);
    for (int i = 1; i <= 8; ++i) {
        const TBubbleShape before = ShapeOf(BubbleAt(list, 0));
        TBubbleShape after = before;
        after.Left = i;
        SetShape(BubbleAt(list, 0), after);
        history.ShapeChanged({0, before, after});
    }
    EXPECT_EQ(history.UndoCount(), 5u);
    while (history.Undo(picture, list).Done) {
    }
    EXPECT_EQ(BubbleAt(list, 0).Left, 3);
    EXPECT_EQ(picture.Info->bmiHeader.biWidth, 4); // the opening was never undone
    ClearBubbles(list);
    deldib(picture);
}

TEST(BubbleList, InsertRemoveMove)
{
    PBubble current = nullptr;
    TDynaArray list(sizeof(TBubble), reinterpret_cast<void**>(&current));
    const auto at = [&](int i) { return BubbleAt(list, i).Left; };
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(InsertBubble(list, i, {{i * 10, 0, 0, 0, 0, 0}, std::nullopt}));
    ASSERT_TRUE(InsertBubble(list, 1, {{5, 0, 0, 0, 0, 0}, std::string("x")}));
    EXPECT_EQ((std::vector<int>{at(0), at(1), at(2), at(3)}), (std::vector<int>{0, 5, 10, 20}));
    EXPECT_EQ(BubbleAt(list, 1).Text[1], '\0');
    EXPECT_EQ(BubbleAt(list, 2).Text, nullptr);
    MoveBubble(list, 0, 3);
    EXPECT_EQ((std::vector<int>{at(0), at(1), at(2), at(3)}), (std::vector<int>{5, 10, 20, 0}));
    MoveBubble(list, 3, 1);
    EXPECT_EQ((std::vector<int>{at(0), at(1), at(2), at(3)}), (std::vector<int>{5, 0, 10, 20}));
    RemoveBubble(list, 0);
    EXPECT_EQ((std::vector<int>{at(0), at(1), at(2)}), (std::vector<int>{0, 10, 20}));
    // Across a storage step of the array: 100 elements and one more.
    for (int i = 0; i < 98; ++i)
        ASSERT_TRUE(InsertBubble(list, 0, {{-1, 0, 0, 0, 0, 0}, std::string("y")}));
    ASSERT_EQ(list.Count, 101u);
    EXPECT_EQ(at(98), 0);
    EXPECT_EQ(at(100), 20);
    ClearBubbles(list);
    EXPECT_EQ(list.Count, 0u);
}

} // namespace
