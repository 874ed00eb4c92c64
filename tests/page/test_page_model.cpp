// The page against a plain reference model: seeded random sequences of
// every command, interleaved with undo, redo, placings finished, cancelled
// and undone, drags ended, cancelled and interrupted by other changes. After
// every step the page must equal the model (bubbles with their identities,
// order, texts and the picture), and so must its history: undoing everything
// and redoing everything walk through the model's pages.
#include "TPage.h"

#include "Bildkern2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

struct RefBubble {
    TBubbleId id;
    TBubbleShape shape;
    TKeptText text;
    TBubbleLook look;
    bool operator==(const RefBubble&) const = default;
};

// What the page shows: the picture (known by its width, each picture of a
// run has its own) and the bubbles, oldest first.
struct RefPage {
    int picture = 0;
    std::vector<RefBubble> bubbles;
    bool operator==(const RefPage&) const = default;
};

RefPage shown(const TPage& page)
{
    RefPage p;
    p.picture = page.Picture().Bits == nullptr ? 0 : page.Picture().Info->bmiHeader.biWidth;
    for (int i = 0; i < page.Count(); ++i) {
        const TBubble& b = BubbleAt(page.Bubbles(), i);
        p.bubbles.push_back({page.IdAt(i), ShapeOf(b), KeepText(b.Text), page.Look(page.IdAt(i))});
    }
    return p;
}

std::string describe(const RefPage& p)
{
    std::string out = "picture " + std::to_string(p.picture) + ":";
    for (const RefBubble& b : p.bubbles)
        out += " " + std::to_string(static_cast<std::uint64_t>(b.id)) + "@" + std::to_string(b.shape.Left) + "/"
               + (b.text ? *b.text : std::string("-"));
    return out;
}

// The model: the page shown and the pages that undo and redo lead to.
class Model {
public:
    explicit Model(std::size_t limit) : FLimit(limit) {}

    RefPage now;
    std::vector<RefPage> undos; // the newest last
    std::vector<RefPage> redos; // the next redo last

    // A step changed the page to Next.
    void step(RefPage next)
    {
        undos.push_back(now);
        if (undos.size() > FLimit)
            undos.erase(undos.begin());
        redos.clear();
        now = std::move(next);
        joinOpen = TBubbleId::None;
    }
    // A joinable change of one bubble: joins the step before it when that
    // was a joinable change of the same bubble.
    void joinableStep(TBubbleId id, RefPage next)
    {
        if (joinOpen == id) {
            now = std::move(next);
            return;
        }
        step(std::move(next));
        joinOpen = id;
    }
    void opened(RefPage next)
    {
        undos.assign(1, now);
        redos.clear();
        now = std::move(next);
        joinOpen = TBubbleId::None;
    }
    bool undo()
    {
        if (undos.empty())
            return false;
        joinOpen = TBubbleId::None;
        redos.push_back(now);
        now = undos.back();
        undos.pop_back();
        return true;
    }
    bool redo()
    {
        if (redos.empty())
            return false;
        joinOpen = TBubbleId::None;
        undos.push_back(now);
        now = redos.back();
        redos.pop_back();
        return true;
    }

    TBubbleId joinOpen = TBubbleId::None;

private:
    std::size_t FLimit;
};

class Run {
public:
    Run(unsigned seed, std::size_t limit) : page(limit), model(limit), random(seed)
    {
        page.Open(newdib(nextPicture(), 2, 24, nullptr, 0), {});
        model.opened(shown(page));
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    TBubbleShape anyShape()
    {
        const int l = pick(500);
        const int t = pick(500);
        return {l, t, l + 1 + pick(80), t + 1 + pick(60), pick(600), pick(600)};
    }
    TKeptText anyText()
    {
        static const char* const texts[] = {"Hallo", "Grüße aus Köln", "", "Zeile\r\nzwei", "ß", "Oh!"};
        if (pick(8) == 0)
            return std::nullopt;
        return std::string(texts[pick(6)]);
    }
    // Mostly plain; else a kind, a bend, further tails.
    TBubbleLook anyLook()
    {
        TBubbleLook look;
        if (pick(3) != 0)
            return look;
        look.Kind = static_cast<TBubbleKind>(pick(kBubbleKindCount));
        look.Bow = pick(3) == 0 ? pick(41) - 20 : 0;
        for (int n = pick(3); n > 0; --n)
            look.Tails.push_back({pick(201) - 100, pick(201) - 100, pick(2) == 0 ? 0 : pick(31) - 15});
        return look;
    }
    // An identity on the page, None on an empty page.
    TBubbleId anyBubble() { return page.Count() == 0 ? TBubbleId::None : page.IdAt(pick(page.Count())); }

    int nextPicture() { return ++pictures + 2; }

    // The model's page with one bubble changed.
    RefPage with(TBubbleId id, const std::function<void(RefBubble&)>& change)
    {
        RefPage next = model.now;
        for (RefBubble& b : next.bubbles)
            if (b.id == id)
                change(b);
        return next;
    }
    RefPage without(TBubbleId id)
    {
        RefPage next = model.now;
        std::erase_if(next.bubbles, [id](const RefBubble& b) { return b.id == id; });
        return next;
    }

    void dragCommitted(TBubbleId id, const RefBubble& before)
    {
        const RefBubble after = shown(page).bubbles[static_cast<std::size_t>(page.IndexOf(id))];
        if (after != before)
            model.step(with(id, [&](RefBubble& b) { b = after; }));
    }

    std::string one();

    TPage page;
    Model model;
    std::mt19937 random;
    int pictures = 0;
};

std::string Run::one()
{
    switch (pick(17)) {
    case 0: { // a bubble placed at once
        const TKeptBubble b{anyShape(), anyText(), anyLook()};
        const TBubbleId id = page.Place(b);
        EXPECT_NE(id, TBubbleId::None);
        RefPage next = model.now;
        next.bubbles.push_back({id, b.Shape, b.Text, b.Look});
        model.step(next);
        return "place";
    }
    case 1: { // a placing: finished, cancelled or undone
        const TBubbleLook look = anyLook();
        const TBubbleId id = page.BeginPlacing(anyShape(), look);
        page.UpdatePlacing(anyShape());
        const TBubbleShape last = anyShape();
        page.UpdatePlacing(last);
        EXPECT_EQ(page.Placing(), id);
        const int how = pick(3);
        if (how == 0) {
            const TKeptText text = anyText();
            page.FinishPlacing(text);
            RefPage next = model.now;
            next.bubbles.push_back({id, last, text, look});
            model.step(next);
            return "placing finished";
        }
        if (how == 1)
            page.CancelPlacing();
        else
            EXPECT_TRUE(page.Undo()); // takes the unfinished bubble away only
        EXPECT_EQ(page.Placing(), TBubbleId::None);
        return how == 1 ? "placing cancelled" : "placing undone";
    }
    case 2: { // a bubble removed
        const TBubbleId id = anyBubble();
        EXPECT_EQ(page.Remove(id), id != TBubbleId::None);
        if (id != TBubbleId::None)
            model.step(without(id));
        return "remove";
    }
    case 3: { // a text replaced
        const TBubbleId id = anyBubble();
        if (id == TBubbleId::None)
            return "no text";
        const TKeptText text = anyText();
        const TKeptText before = shown(page).bubbles[static_cast<std::size_t>(page.IndexOf(id))].text;
        EXPECT_TRUE(page.SetText(id, text));
        if (text != before)
            model.step(with(id, [&](RefBubble& b) { b.text = text; }));
        return "text";
    }
    case 4: { // moved, resized, re-aimed
        const TBubbleId id = anyBubble();
        if (id == TBubbleId::None)
            return "no shape";
        const TBubbleShape s = anyShape();
        const TBubbleShape before = shown(page).bubbles[static_cast<std::size_t>(page.IndexOf(id))].shape;
        EXPECT_TRUE(page.SetShape(id, s));
        if (s != before)
            model.step(with(id, [&](RefBubble& b) { b.shape = s; }));
        return "shape";
    }
    case 5: { // a run of arrow keys: one step
        const TBubbleId id = anyBubble();
        if (id == TBubbleId::None)
            return "no nudge";
        for (int n = 1 + pick(3); n > 0; --n) {
            TBubbleShape s = shown(page).bubbles[static_cast<std::size_t>(page.IndexOf(id))].shape;
            const int dx = 1 + pick(9);
            s.Left += dx;
            s.Right += dx;
            s.TipX += dx;
            EXPECT_TRUE(page.SetShape(id, s, true));
            model.joinableStep(id, with(id, [&](RefBubble& b) { b.shape = s; }));
        }
        return "nudges";
    }
    case 6: { // a place in the drawing order
        const TBubbleId id = anyBubble();
        if (id == TBubbleId::None)
            return "no order";
        const int to = pick(page.Count());
        const int from = page.IndexOf(id);
        EXPECT_TRUE(page.MoveInOrder(id, to));
        if (to != from) {
            RefPage next = model.now;
            const RefBubble moving = next.bubbles[static_cast<std::size_t>(from)];
            next.bubbles.erase(next.bubbles.begin() + from);
            next.bubbles.insert(next.bubbles.begin() + to, moving);
            model.step(next);
        }
        return "order";
    }
    case 7: { // another picture, with bubbles now and then (a project)
        if (pick(4) != 0)
            return "no opening";
        std::vector<TKeptBubble> bubbles;
        for (int n = pick(4); n > 0; --n)
            bubbles.push_back({anyShape(), anyText(), anyLook()});
        const int width = nextPicture();
        EXPECT_TRUE(page.Open(newdib(width, 2, 24, nullptr, 0), bubbles));
        RefPage next;
        next.picture = width;
        for (std::size_t i = 0; i < bubbles.size(); ++i)
            next.bubbles.push_back({page.IdAt(static_cast<int>(i)), bubbles[i].Shape, bubbles[i].Text, bubbles[i].Look});
        model.opened(next);
        return "open";
    }
    case 16: { // a kind or tails
        const TBubbleId id = anyBubble();
        if (id == TBubbleId::None)
            return "no look";
        const TBubbleLook look = anyLook();
        const bool changes = page.Look(id) != look;
        EXPECT_TRUE(page.SetLook(id, look));
        if (changes)
            model.step(with(id, [&](RefBubble& b) { b.look = look; }));
        return "look";
    }
    case 8:
    case 9:
        EXPECT_EQ(page.Undo(), model.undo());
        return "undo";
    case 10:
        EXPECT_EQ(page.Redo(), model.redo());
        return "redo";
    case 11:
    case 12:
    case 13: { // a drag: ended, cancelled, or interrupted by another change
        const TBubbleId id = anyBubble();
        if (id == TBubbleId::None)
            return "no drag";
        const RefBubble before = shown(page).bubbles[static_cast<std::size_t>(page.IndexOf(id))];
        EXPECT_TRUE(page.BeginDrag(id));
        // A drag of the body, a corner or the tip; or of a tail (the look).
        const bool ofTail = pick(4) == 0;
        const auto follow = [&] {
            if (ofTail)
                page.UpdateDragLook(anyLook());
            else
                page.UpdateDrag(anyShape());
        };
        follow();
        if (pick(5) != 0)
            follow();
        switch (pick(5)) {
        case 0:
            dragCommitted(id, before);
            page.EndDrag();
            return "drag";
        case 1:
            page.CancelDrag();
            return "drag cancelled";
        case 2: // the dragged bubble deleted during the drag
            dragCommitted(id, before);
            EXPECT_TRUE(page.Remove(id));
            model.step(without(id));
            EXPECT_EQ(page.Dragged(), TBubbleId::None);
            page.UpdateDrag(anyShape()); // the pointer moves on: nothing left to drag
            return "drag, removed";
        case 3:
            dragCommitted(id, before);
            EXPECT_EQ(page.Undo(), model.undo());
            page.UpdateDrag(anyShape());
            return "drag, undo";
        default: {
            dragCommitted(id, before);
            const int width = nextPicture();
            EXPECT_TRUE(page.Open(newdib(width, 2, 24, nullptr, 0), {}));
            model.opened(RefPage{width, {}});
            page.UpdateDrag(anyShape());
            page.EndDrag();
            return "drag, open";
        }
        }
    }
    case 14: { // a selection
        std::vector<TBubbleId> ids;
        for (int n = pick(3); n > 0; --n)
            ids.push_back(anyBubble());
        page.Select(ids);
        return "select";
    }
    default: { // a change of a bubble that is no longer on the page
        const TBubbleId gone = static_cast<TBubbleId>(1'000'000'000);
        EXPECT_FALSE(page.Remove(gone));
        EXPECT_FALSE(page.SetText(gone, std::string("x")));
        EXPECT_FALSE(page.SetLook(gone, {TBubbleKind::Caption, 0, {}}));
        EXPECT_FALSE(page.BeginDrag(gone));
        return "absent";
    }
    }
}

void checkRun(unsigned seed, std::size_t limit, int steps)
{
    Run run(seed, limit);
    for (int i = 0; i < steps; ++i) {
        const std::string what = run.one();
        const RefPage now = shown(run.page);
        ASSERT_EQ(now, run.model.now) << "seed " << seed << ", step " << i << " (" << what << "):\n  page  "
                                      << describe(now) << "\n  model " << describe(run.model.now);
        ASSERT_EQ(run.page.UndoCount(), run.model.undos.size()) << "seed " << seed << ", step " << i << " " << what;
        ASSERT_EQ(run.page.RedoCount(), run.model.redos.size()) << "seed " << seed << ", step " << i << " " << what;
        for (const TBubbleId id : run.page.Selection())
            ASSERT_TRUE(run.page.Contains(id)) << "seed " << seed << ", step " << i << " " << what;
    }
    // Undoing everything walks back through the model's pages to the first
    // one the history keeps; redoing everything walks forward to the last
    // one it can redo.
    while (run.model.undo()) {
        ASSERT_TRUE(run.page.Undo());
        ASSERT_EQ(shown(run.page), run.model.now) << "seed " << seed << " undoing";
    }
    EXPECT_FALSE(run.page.Undo());
    while (run.model.redo()) {
        ASSERT_TRUE(run.page.Redo());
        ASSERT_EQ(shown(run.page), run.model.now) << "seed " << seed << " redoing";
    }
    EXPECT_FALSE(run.page.Redo());
    EXPECT_EQ(run.page.RedoCount(), 0u);
}

TEST(PageModel, RandomSequencesAgreeWithTheModel)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
        checkRun(seed, 1000, 1500);
}

TEST(PageModel, LongSequenceBeyondTheHistoryLimit)
{
    // A short history: the oldest steps fall off, the rest still agree.
    checkRun(99, 25, 3000);
}

TEST(PageModel, IdentitiesSurviveRemovalReorderUndoAndRedo)
{
    TPage page;
    const TBubbleId a = page.Place({{0, 0, 10, 10, 20, 20}, std::string("A")});
    const TBubbleId b = page.Place({{1, 0, 10, 10, 20, 20}, std::string("B")});
    const TBubbleId c = page.Place({{2, 0, 10, 10, 20, 20}, std::string("C")});
    page.Select({b});
    ASSERT_TRUE(page.MoveInOrder(b, 2));
    EXPECT_EQ(page.Last(), b);
    ASSERT_TRUE(page.Remove(a));
    EXPECT_EQ(page.IndexOf(a), -1);
    EXPECT_EQ(page.IndexOf(c), 0);
    EXPECT_EQ(page.Selection(), std::vector<TBubbleId>{b});
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(page.IndexOf(a), 0);
    EXPECT_EQ(std::string(page.Bubble(a).Text), "A");
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(page.IndexOf(b), 1);
    ASSERT_TRUE(page.Redo());
    ASSERT_TRUE(page.Redo());
    EXPECT_EQ(page.IndexOf(a), -1);
    EXPECT_EQ(page.Last(), b);
    // A removed bubble leaves the selection.
    page.Select({c, b});
    ASSERT_TRUE(page.Remove(b));
    EXPECT_EQ(page.Selection(), std::vector<TBubbleId>{c});
}

TEST(PageModel, DragIsOneStepAndEndsBeforeAnyOtherChange)
{
    TPage page;
    int changes = 0;
    page.SetChangedHandler([&] { ++changes; });
    const TBubbleId a = page.Place({{0, 0, 10, 10, 20, 20}, std::string("A")});
    ASSERT_TRUE(page.BeginDrag(a));
    for (int x = 1; x <= 5; ++x)
        page.UpdateDrag({x, 0, x + 10, 10, x + 20, 20});
    EXPECT_GE(changes, 6);
    // Deleting the bubble being dragged: the drag ends first, as a step.
    ASSERT_TRUE(page.Remove(a));
    EXPECT_EQ(page.Dragged(), TBubbleId::None);
    EXPECT_EQ(page.UndoCount(), 3u);
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(ShapeOf(page.Bubble(a)).Left, 5);
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(ShapeOf(page.Bubble(a)).Left, 0);
    // A cancelled drag leaves nothing behind.
    ASSERT_TRUE(page.BeginDrag(a));
    page.UpdateDrag({40, 0, 50, 10, 60, 20});
    page.CancelDrag();
    EXPECT_EQ(ShapeOf(page.Bubble(a)).Left, 0);
    EXPECT_EQ(page.UndoCount(), 1u);
    EXPECT_EQ(page.RedoCount(), 2u);
}

// Several commands as one step: undone and redone together; one that cannot
// be applied takes back those before it, leaving the page and its history
// as they were.
TEST(PageModel, SeveralCommandsAreOneStep)
{
    TPage page;
    const TBubbleId a = page.Place({{0, 0, 10, 10, 20, 20}, std::string("A")});
    const TBubbleId b = page.Place({{1, 0, 10, 10, 20, 20}, std::string("B")});
    const RefPage before = shown(page);
    TBubbleLook red;
    red.Style.Fill = QColor(Qt::red);
    ASSERT_TRUE(page.DoAll({TLookCommand{a, {}, red}, TLookCommand{b, {}, red}, TRemoveCommand{a, -1, {}}}));
    EXPECT_EQ(page.Count(), 1);
    EXPECT_EQ(page.Look(b).Style.Fill, QColor(Qt::red));
    EXPECT_EQ(page.UndoCount(), 3u);
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(shown(page), before);
    ASSERT_TRUE(page.Redo());
    EXPECT_EQ(page.Count(), 1);
    EXPECT_EQ(page.Look(b).Style.Fill, QColor(Qt::red));
    ASSERT_TRUE(page.Undo());

    // The second command names a bubble that is gone: nothing changes.
    const TBubbleId gone = static_cast<TBubbleId>(999);
    EXPECT_FALSE(page.DoAll({TShapeCommand{a, {}, {5, 5, 15, 15, 25, 25}}, TShapeCommand{gone, {}, {}}}));
    EXPECT_EQ(shown(page), before);
    EXPECT_EQ(page.UndoCount(), 2u);
    EXPECT_EQ(page.RedoCount(), 1u);

    // Joinable moves of the same bubbles join; of others they do not.
    ASSERT_TRUE(page.DoAll({TShapeCommand{a, {}, {1, 0, 11, 10, 21, 20}, true},
                            TShapeCommand{b, {}, {2, 0, 11, 10, 21, 20}, true}}));
    ASSERT_TRUE(page.DoAll({TShapeCommand{a, {}, {2, 0, 12, 10, 22, 20}, true},
                            TShapeCommand{b, {}, {3, 0, 12, 10, 22, 20}, true}}));
    EXPECT_EQ(page.UndoCount(), 3u);
    ASSERT_TRUE(page.SetShape(a, {3, 0, 13, 10, 23, 20}, true));
    EXPECT_EQ(page.UndoCount(), 4u);
    ASSERT_TRUE(page.Undo());
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(shown(page), before);
}

// Several bubbles dragged together are one step; cancelled, all go back.
TEST(PageModel, DragOfSeveralBubbles)
{
    TPage page;
    const TBubbleId a = page.Place({{0, 0, 10, 10, 20, 20}, std::string("A")});
    const TBubbleId b = page.Place({{30, 0, 40, 10, 50, 20}, std::string("B")});
    EXPECT_FALSE(page.BeginDrag(std::vector<TBubbleId>{a, a}));
    EXPECT_FALSE(page.BeginDrag(std::vector<TBubbleId>{a, static_cast<TBubbleId>(999)}));
    ASSERT_TRUE(page.BeginDrag(std::vector<TBubbleId>{b, a}));
    EXPECT_EQ(page.Dragged(), b);
    EXPECT_EQ(page.DragStartShapes(), (std::vector<TBubbleShape>{{30, 0, 40, 10, 50, 20}, {0, 0, 10, 10, 20, 20}}));
    page.UpdateDragShapes({{35, 5, 45, 15, 55, 25}, {5, 5, 15, 15, 25, 25}});
    page.EndDrag();
    EXPECT_EQ(page.UndoCount(), 3u);
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(ShapeOf(page.Bubble(a)), (TBubbleShape{0, 0, 10, 10, 20, 20}));
    EXPECT_EQ(ShapeOf(page.Bubble(b)), (TBubbleShape{30, 0, 40, 10, 50, 20}));
    ASSERT_TRUE(page.BeginDrag(std::vector<TBubbleId>{a, b}));
    page.UpdateDragShapes({{9, 9, 19, 19, 29, 29}, {39, 9, 49, 19, 59, 29}});
    page.CancelDrag();
    EXPECT_EQ(ShapeOf(page.Bubble(a)), (TBubbleShape{0, 0, 10, 10, 20, 20}));
    EXPECT_EQ(ShapeOf(page.Bubble(b)), (TBubbleShape{30, 0, 40, 10, 50, 20}));
    EXPECT_EQ(page.UndoCount(), 2u);
}

TEST(PageModel, StepBubbleNamesWhatUndoAndRedoChanged)
{
    TPage page;
    const TBubbleId a = page.Place({{0, 0, 10, 10, 20, 20}, std::string("A")});
    const TBubbleId b = page.Place({{20, 0, 30, 10, 40, 20}, std::string("B")});
    ASSERT_TRUE(page.MoveInOrder(a, 1));
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(page.StepBubble(), a);
    ASSERT_TRUE(page.Redo());
    EXPECT_EQ(page.StepBubble(), a);
    ASSERT_TRUE(page.Remove(b));
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(page.StepBubble(), b);
    ASSERT_TRUE(page.Redo());
    EXPECT_EQ(page.StepBubble(), TBubbleId::None); // it is gone
    ASSERT_TRUE(page.Open(newdib(3, 3, 24, nullptr, 0), {}));
    ASSERT_TRUE(page.Undo());
    EXPECT_EQ(page.StepBubble(), TBubbleId::None); // the whole page
}

TEST(PageModel, RestoredTextsHaveTheirOwnBuffers)
{
    TPage page;
    page.Place({{0, 0, 10, 10, 20, 20}, std::string("Eins")});
    const TBubbleId b = page.Place({{20, 0, 30, 10, 40, 20}, std::string("Zwei")});
    ASSERT_TRUE(page.Remove(b)); // frees its buffer; the sanitizer build sees any later use
    ASSERT_TRUE(page.Undo());
    EXPECT_STREQ(page.Bubble(b).Text, "Zwei");
    // A new text gets a new buffer, even when it is the same text.
    const char* const restored = page.Bubble(b).Text;
    ASSERT_TRUE(page.SetText(b, std::string("Zwei")));
    EXPECT_NE(page.Bubble(b).Text, restored);
    EXPECT_EQ(page.UndoCount(), 2u); // the same text is no step
    ASSERT_TRUE(page.SetText(b, std::string("Drei")));
    ASSERT_TRUE(page.Undo());
    EXPECT_STREQ(page.Bubble(b).Text, "Zwei");
    ASSERT_TRUE(page.Redo());
    EXPECT_STREQ(page.Bubble(b).Text, "Drei");
}

// The list's current element is the newest bubble after every change, as a
// walk over the list leaves it; null on an empty page.
TEST(PageModel, CurrentElementIsTheNewestBubble)
{
    TPage page;
    EXPECT_EQ(page.Current(), nullptr);
    const auto newest = [&] { return &BubbleAt(page.Bubbles(), page.Count() - 1); };
    const TBubbleId a = page.Place({{0, 0, 10, 10, 20, 20}, std::string("A")});
    EXPECT_EQ(page.Current(), newest());
    const TBubbleId b = page.Place({{20, 0, 30, 10, 40, 20}, std::string("B")});
    ASSERT_TRUE(page.MoveInOrder(b, 0));
    EXPECT_EQ(page.Current(), newest());
    EXPECT_STREQ(page.Current()->Text, "A");
    ASSERT_TRUE(page.Remove(a));
    EXPECT_EQ(page.Current(), newest());
    ASSERT_TRUE(page.Undo());
    EXPECT_STREQ(page.Current()->Text, "A");
    const TBubbleId placing = page.BeginPlacing({5, 5, 6, 6, 7, 7});
    ASSERT_NE(placing, TBubbleId::None);
    EXPECT_EQ(page.Current(), &BubbleAt(page.Bubbles(), page.IndexOf(placing)));
    page.CancelPlacing();
    EXPECT_STREQ(page.Current()->Text, "A");
    page.Reset(newdib(2, 2, 24, nullptr, 0));
    EXPECT_EQ(page.Current(), nullptr);
    EXPECT_EQ(page.Count(), 0);
    EXPECT_FALSE(page.CanUndo());
    EXPECT_EQ(page.Picture().Info->bmiHeader.biWidth, 2);
}

} // namespace
