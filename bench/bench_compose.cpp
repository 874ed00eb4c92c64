// The composition of the view on 12- and 48-megapixel photos: the whole
// view (as saving composes it) beside a plain copy of its bytes, and the
// visible 1280 x 900 part of the view while a bubble follows the pointer, at
// zooms from 25 to 1000 %, beside a plain copy of that frame's bytes; and
// the zoom change and a drag frame among 100,000 small bubbles, per bubble.
// The view and the drag frames are also measured with the 100 bubbles in
// mixed kinds, a third of them with further tails, some bent
// (BM_ComposeView/kinds/<zoom>/100, BM_DragFrame/kinds/...), with every
// second bubble in a style of its own (BM_DragFrame/styles/...), the drag
// frames as the window shows them, with the marks of texts that do not fit
// (BM_DragFrame/screen/...) and with every text centred, its lines following
// the body's shape (BM_DragFrame/centred/...); and with smooth edges and a
// soft, 60 % opaque shadow (BM_ComposeViewSmooth, BM_DragFrameSmooth/...,
// composeView/smooth_first: the first frame after the options have changed,
// every cache empty). On a screen with two device pixels to the logical
// pixel the view composes the same part at device pixels: a 2560 x 1800
// frame at twice the zoom (BM_DragFrame/dpr2/..., beside BM_ViewMemcpy/dpr2).
//
//   bench_compose --variant=best --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// --variant= chooses the pixel kernels: best, plain or a target (AVX2, ...).
#include "Bildkern.h"
#include "Bildkern2.h"
#include "RasterDevice.h"
#include "TBubble.h"
#include "TBubbleLook.h"
#include "TDynaArray.h"
#include "DeviceView.h"
#include "ViewComposer.h"
#include "ViewFrame.h"
#include "VariantArgument.h"
#include "ViewZoom.h"
#include "ZoomRule.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A photo-like picture: smooth gradients with some noise.
TDib makePhoto(int width, int height)
{
    TDib p = newdib(width, height, 24, nullptr, 0);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = p.Bits + static_cast<std::ptrdiff_t>(y) * p.RowBytes;
        for (int x = 0; x < width; ++x) {
            const int noise = static_cast<int>(random() % 16);
            row[3 * x] = static_cast<std::uint8_t>((static_cast<std::int64_t>(x) * 255 / width + noise) & 0xFF);
            row[3 * x + 1] = static_cast<std::uint8_t>((static_cast<std::int64_t>(y) * 255 / height + noise) & 0xFF);
            row[3 * x + 2] = static_cast<std::uint8_t>(
                ((static_cast<std::int64_t>(x) + y) * 127 / (width + height) + noise) & 0xFF);
        }
    }
    return p;
}

const TDib& photo()
{
    static TDib dib = makePhoto(kWidth, kHeight);
    return dib;
}

// 8000 x 6000: 48 megapixels, made when first asked for.
TDib made48{};
const TDib& photo48()
{
    if (made48.Bits == nullptr)
        made48 = makePhoto(2 * kWidth, 2 * kHeight);
    return made48;
}

const char* kText = "Heute ist ein schöner Tag, und wir gehen alle zusammen an den See, "
                    "um dort zu baden und ein Eis zu essen. Wer kommt mit?";

// The looks of a mixed page: the kinds by turns, every third bubble with one
// or two further tails, every other tail bent.
std::vector<TBubbleLook> mixedLooks(int count)
{
    std::vector<TBubbleLook> looks(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        TBubbleLook& look = looks[static_cast<std::size_t>(i)];
        look.Kind = static_cast<TBubbleKind>(i % kBubbleKindCount);
        look.Bow = i % 2 == 0 ? 0 : 25;
        if (i % 3 == 0) {
            look.Tails.push_back({-160, 120, i % 2 == 0 ? -20 : 0});
            if (i % 6 == 0)
                look.Tails.push_back({120, -110, 15});
        }
    }
    return looks;
}

// Every second bubble with a style of its own: colours, outline and tail
// widths, a font, the shadow's distance, in a few mixes.
std::vector<TBubbleLook> mixedStyles(int count)
{
    std::vector<TBubbleLook> looks(static_cast<std::size_t>(count));
    const char* const families[] = {"DejaVu Serif", "DejaVu Sans Mono", "DejaVu Sans"};
    for (int i = 1; i < count; i += 2) {
        TBubbleStyle& style = looks[static_cast<std::size_t>(i)].Style;
        style.Fill = QColor::fromHsv((i * 37) % 360, 60, 255);
        style.Outline = QColor::fromHsv((i * 53) % 360, 255, 120);
        style.PenW = 1 + i % 5;
        style.Pfeil = 5 + i % 20;
        style.Schatten = i % 7;
        QFont font(QString::fromLatin1(families[(i / 2) % 3]));
        font.setPixelSize(14 + i % 9);
        style.Font = font;
    }
    return looks;
}

// Smooth edges and a soft shadow, 60 % opaque, blurred by 4 picture pixels.
void smoothen(TViewOptions& options)
{
    options.Smooth = true;
    options.ShadowColor = QColor(0, 0, 0, 153);
    options.ShadowBlur = 4;
}

// The whole view; with `kinds` the bubbles in mixed kinds, with `smooth`
// smooth and with soft shadows; with `first` every time with empty caches,
// as the first frame after the options have changed.
void composeView(benchmark::State& state, bool kinds, bool smooth = false, bool first = false)
{
    const int zoom = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const std::vector<TBubbleLook> looks = kinds ? mixedLooks(count) : std::vector<TBubbleLook>{};
    PBubble current = nullptr;
    TDynaArray bubbles(sizeof(TBubble), reinterpret_cast<void**>(&current));
    for (int i = 0; i < count; ++i) {
        auto* b = static_cast<PBubble>(bubbles.Add());
        const int x = 100 + (i % 10) * 380;
        const int y = 100 + (i / 10) * 290;
        *b = TBubble{x, y, x + 200, y + 100, x + 250, y + 180, nullptr};
        b->Text = static_cast<char*>(std::malloc(std::strlen(kText) + 1));
        std::strcpy(b->Text, kText);
    }
    TViewOptions options;
    options.Zoom = zoom;
    options.Font = QFont(QStringLiteral("Comic Sans MS"));
    options.Font.setPixelSize(19);
    if (smooth)
        smoothen(options);
    TCanvasState canvas;
    TViewCaches caches;
    QImage buffer;
    SizeViewBuffer(buffer, ViewSizeFor(photo(), zoom)); // once, as the view's buffer
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            caches = TViewCaches{};
            state.ResumeTiming();
        }
        ComposeView(buffer, photo(), bubbles, options, canvas, caches, looks);
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
    bubbles.First();
    while (bubbles.Next())
        std::free(current->Text);
}

void BM_ComposeView(benchmark::State& state)
{
    composeView(state, false);
}

void BM_ComposeViewSmooth(benchmark::State& state)
{
    composeView(state, false, true);
}

// Copies the bytes of one frame into another, both made as the view makes
// its buffer, at every iteration.
void copyFrames(benchmark::State& state, int width, int height)
{
    QImage from = platform::NewFrameImage(width, height, QImage::Format_RGB32);
    QImage to = platform::NewFrameImage(width, height, QImage::Format_RGB32);
    from.fill(0xFF102030u);
    to.fill(0xFF000000u);
    for (auto _ : state) {
        std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(to.sizeInBytes()));
        benchmark::DoNotOptimize(to.constBits());
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy(benchmark::State& state)
{
    // The whole view at the zoom.
    const int zoom = static_cast<int>(state.range(0));
    copyFrames(state, kWidth * zoom / 100, kHeight * zoom / 100);
}

// The visible part of the view: 1280 x 900 pixels.
constexpr int kFrameWidth = 1280;
constexpr int kFrameHeight = 900;

// 100 bubbles with text spread over the picture in a grid (the 12 MP
// layout of BM_ComposeView, scaled with the picture), and one more, without
// text yet, whose body is being dragged out.
struct TDragScene {
    PBubble current = nullptr;
    TDynaArray bubbles{sizeof(TBubble), reinterpret_cast<void**>(&current)};
    const TDib& picture;
    int zoom;
    QRect region;      // the visible part of the view, in view (device) pixels
    QPoint anchor;     // where the drag began, in view pixels
    TViewOptions options;
    std::vector<TBubbleLook> looks; // the 100 bubbles' (empty: all plain); the dragged one plain

    // At a device pixel ratio above 1 the visible part and the zoom are
    // those of the device pixels.
    TDragScene(const TDib& picture_, int zoom_, bool kinds = false, bool styles = false, bool smooth = false,
               int ratio = 1)
        : picture(picture_), zoom(DeviceZoom(zoom_, ratio))
    {
        if (kinds)
            looks = mixedLooks(100);
        else if (styles)
            looks = mixedStyles(100);
        const int scale = DibWidth(picture) / kWidth;
        for (int i = 0; i < 100; ++i) {
            auto* b = static_cast<PBubble>(bubbles.Add());
            const int x = scale * (100 + (i % 10) * 380);
            const int y = scale * (100 + (i / 10) * 290);
            *b = TBubble{x, y, x + scale * 200, y + scale * 100, x + scale * 250, y + scale * 180, nullptr};
            b->Text = static_cast<char*>(std::malloc(std::strlen(kText) + 1));
            std::strcpy(b->Text, kText);
        }
        bubbles.Add(); // the one being dragged
        options.Zoom = zoom;
        options.Font = QFont(QStringLiteral("Comic Sans MS"));
        options.Font.setPixelSize(19);
        if (smooth)
            smoothen(options);
        // Scrolled to the middle of the picture.
        const TViewSize view = ViewSizeFor(picture, zoom);
        const QRect whole(0, 0, static_cast<int>(view.Width), static_cast<int>(view.Height));
        const int frameWidth = kFrameWidth * ratio;
        const int frameHeight = kFrameHeight * ratio;
        region = QRect(static_cast<int>(std::max<std::int64_t>((view.Width - frameWidth) / 2, 0)),
                       static_cast<int>(std::max<std::int64_t>((view.Height - frameHeight) / 2, 0)), frameWidth,
                       frameHeight)
                     .intersected(whole);
        anchor = region.topLeft() + QPoint(region.width() / 4, region.height() / 4);
    }
    ~TDragScene()
    {
        bubbles.First();
        while (bubbles.Next())
            std::free(current->Text);
    }

    // The pointer moves on a circle round the middle of the visible part;
    // the dragged body reaches from the anchor to it, the tip with it.
    void movePointer(int step)
    {
        const double angle = step * 0.05;
        const QPoint centre = region.center() + QPoint(region.width() / 8, region.height() / 8);
        const int x = centre.x() + static_cast<int>(region.width() / 8 * std::cos(angle));
        const int y = centre.y() + static_cast<int>(region.height() / 8 * std::sin(angle));
        bubbles.Select(static_cast<std::int32_t>(bubbles.Count) - 1);
        *current = TBubble{ViewToPicture(anchor.x(), zoom), ViewToPicture(anchor.y(), zoom), ViewToPicture(x, zoom),
                           ViewToPicture(y, zoom),        ViewToPicture(x, zoom),        ViewToPicture(y, zoom),
                           nullptr};
    }
};

// One frame while a bubble follows the pointer: the visible part of the view
// brought up to date as the view does at every pointer move.
// How the bubbles' texts are drawn in a drag frame.
enum class TFrameText {
    Plain,  // as the saved picture: no overflow marks
    Screen, // as the window's view: marks on texts that do not fit
    Laid,   // as the window's view, every text centred with its lines following the shape
};

void BM_DragFrame(benchmark::State& state, const TDib& (*picture)(), int zoom, bool kinds, bool styles,
                  TFrameText text, bool smooth = false, int ratio = 1)
{
    TDragScene scene(picture(), zoom, kinds, styles, smooth, ratio);
    scene.options.ShowOverflow = text != TFrameText::Plain;
    if (text == TFrameText::Laid) {
        scene.options.Align = TTextAlign::Centre;
        scene.options.FollowShape = true;
    }
    TCanvasState canvas;
    TViewCaches caches;
    TViewFrame frame;
    QImage buffer;
    int step = 0;
    std::int64_t composed = 0;
    for (auto _ : state) {
        scene.movePointer(step++);
        const QRect changed = frame.Compose(buffer, scene.region, scene.picture, scene.bubbles, scene.options,
                                            canvas, caches, scene.looks);
        composed += static_cast<std::int64_t>(changed.width()) * changed.height();
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
    // How much of the visible part a frame composed anew, on average.
    state.counters["composed"] = static_cast<double>(composed) / std::max<std::int64_t>(step, 1)
                                 / (static_cast<double>(scene.region.width()) * scene.region.height());
}

// The first frame after the zoom goes from 100 to 1000 %: a new buffer, the
// same picture point in the middle, nothing of the new zoom cached yet.
void BM_ZoomChange(benchmark::State& state, const TDib& (*picture)())
{
    TDragScene before(picture(), 100);
    TDragScene after(picture(), 1000);
    before.movePointer(0);
    after.movePointer(0);
    const QPoint middle = ScrollKeeping(QRectF(before.region).center(), 100, 1000,
                                        QPointF(kFrameWidth / 2.0, kFrameHeight / 2.0));
    for (auto _ : state) {
        state.PauseTiming();
        TCanvasState canvas;
        TViewCaches caches;
        {
            QImage shown;
            SizeViewBuffer(shown, TViewSize{before.region.width(), before.region.height()});
            ComposeViewRegion(shown, before.region.topLeft(), before.picture, before.bubbles, before.options, canvas,
                              caches);
        }
        state.ResumeTiming();
        QImage buffer;
        SizeViewBuffer(buffer, TViewSize{kFrameWidth, kFrameHeight});
        ComposeViewRegion(buffer, middle, after.picture, after.bubbles, after.options, canvas, caches);
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
}

// 100,000 small bubbles with a short text each, spread over the 12 MP
// picture at random: at any zoom most of them lie outside the visible part,
// and what they cost there is what the view costs per bubble.
constexpr int kManyBubbles = 100000;

struct TCrowdScene {
    PBubble current = nullptr;
    TDynaArray bubbles{sizeof(TBubble), reinterpret_cast<void**>(&current)};
    TViewOptions options;

    TCrowdScene()
    {
        std::mt19937 random(11);
        for (int i = 0; i < kManyBubbles; ++i) {
            auto* b = static_cast<PBubble>(bubbles.Add());
            const int x = static_cast<int>(random() % (kWidth - 80));
            const int y = static_cast<int>(random() % (kHeight - 60));
            *b = TBubble{x, y, x + 60, y + 40, x + 75, y + 58, nullptr};
            b->Text = static_cast<char*>(std::malloc(6));
            std::strcpy(b->Text, "Hallo");
        }
        options.Font = QFont(QStringLiteral("Comic Sans MS"));
        options.Font.setPixelSize(19);
    }
    ~TCrowdScene()
    {
        bubbles.First();
        while (bubbles.Next())
            std::free(current->Text);
    }
    TCrowdScene(const TCrowdScene&) = delete;
    TCrowdScene& operator=(const TCrowdScene&) = delete;

    // The visible part of the view at the zoom, scrolled to the middle.
    static QRect visibleAt(int zoom)
    {
        const TViewSize view = ViewSizeFor(photo(), zoom);
        return QRect(static_cast<int>(std::max<std::int64_t>((view.Width - kFrameWidth) / 2, 0)),
                     static_cast<int>(std::max<std::int64_t>((view.Height - kFrameHeight) / 2, 0)), kFrameWidth,
                     kFrameHeight)
            .intersected(QRect(0, 0, static_cast<int>(view.Width), static_cast<int>(view.Height)));
    }
};

TCrowdScene& crowd()
{
    static TCrowdScene scene;
    return scene;
}

// What the view costs per bubble of the list, as a counter.
benchmark::Counter perBubble()
{
    return benchmark::Counter(kManyBubbles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The frame after the zoom has gone from 100 to 1000 % among the 100,000
// bubbles, as the view composes it: every bubble's figures new, about a
// hundred of them visible.
void BM_CrowdZoomChange(benchmark::State& state)
{
    TCrowdScene& scene = crowd();
    TCanvasState canvas;
    TViewCaches caches;
    TViewFrame frame;
    QImage buffer;
    TViewOptions before = scene.options;
    TViewOptions after = scene.options;
    after.Zoom = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        frame.Compose(buffer, TCrowdScene::visibleAt(100), photo(), scene.bubbles, before, canvas, caches);
        state.ResumeTiming();
        frame.Compose(buffer, TCrowdScene::visibleAt(1000), photo(), scene.bubbles, after, canvas, caches);
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
    state.counters["per_bubble"] = perBubble();
}

// One frame while one of the 100,000 bubbles follows the pointer, at the
// zoom: only the part it covered and covers is composed anew.
void BM_CrowdDragFrame(benchmark::State& state)
{
    TCrowdScene& scene = crowd();
    const int zoom = static_cast<int>(state.range(0));
    TViewOptions options = scene.options;
    options.Zoom = zoom;
    const QRect region = TCrowdScene::visibleAt(zoom);
    // The dragged bubble: the last, brought into the visible part.
    TBubble& dragged = static_cast<PBubble>(scene.bubbles.Data())[kManyBubbles - 1];
    const TBubble kept = dragged;
    const QPoint middle = region.center() * 100 / zoom;
    TCanvasState canvas;
    TViewCaches caches;
    TViewFrame frame;
    QImage buffer;
    frame.Compose(buffer, region, photo(), scene.bubbles, options, canvas, caches);
    int step = 0;
    for (auto _ : state) {
        const int x = middle.x() + step % 40, y = middle.y() + (step / 2) % 30;
        ++step;
        dragged.Left = x;
        dragged.Top = y;
        dragged.Right = x + 60;
        dragged.Bottom = y + 40;
        dragged.TipX = x + 75;
        dragged.TipY = y + 58;
        frame.Compose(buffer, region, photo(), scene.bubbles, options, canvas, caches);
        benchmark::DoNotOptimize(buffer.constBits());
        benchmark::ClobberMemory();
    }
    dragged = kept;
    state.counters["per_bubble"] = perBubble();
}

// A plain copy of the visible frame's bytes, between buffers made as the
// view makes its buffer.
void BM_ViewMemcpy(benchmark::State& state, int ratio)
{
    copyFrames(state, kFrameWidth * ratio, kFrameHeight * ratio);
}

void registerViewBenchmarks()
{
    struct TPicture {
        const char* name;
        const TDib& (*picture)();
    };
    // The page's bubbles plain, then in mixed kinds ("kinds/"), then half of
    // them with own styles ("styles/").
    for (const char* const set : {"", "kinds/", "styles/"})
        for (const TPicture& p : {TPicture{"12mp", &photo}, TPicture{"48mp", &photo48}})
            for (int zoom : {25, 100, 300, 1000})
                benchmark::RegisterBenchmark(
                    ("BM_DragFrame/" + std::string(set) + p.name + "/" + std::to_string(zoom)).c_str(),
                    BM_DragFrame, p.picture, zoom, std::string(set) == "kinds/", std::string(set) == "styles/",
                    TFrameText::Plain, false, 1)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    // Smooth with soft shadows, plain and in mixed kinds.
    for (const char* const set : {"", "kinds/"})
        for (const TPicture& p : {TPicture{"12mp", &photo}, TPicture{"48mp", &photo48}})
            for (int zoom : {25, 100, 300, 1000})
                benchmark::RegisterBenchmark(
                    ("BM_DragFrameSmooth/" + std::string(set) + p.name + "/" + std::to_string(zoom)).c_str(),
                    BM_DragFrame, p.picture, zoom, std::string(set) == "kinds/", false, TFrameText::Plain, true,
                    1)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
    // The window's view of the plain bubbles, with its overflow marks; and
    // with every text centred, its lines following the shape.
    for (const TFrameText text : {TFrameText::Screen, TFrameText::Laid})
        for (int zoom : {25, 100, 300, 1000})
            benchmark::RegisterBenchmark(
                ("BM_DragFrame/" + std::string(text == TFrameText::Screen ? "screen" : "centred") + "/12mp/"
                 + std::to_string(zoom))
                    .c_str(),
                BM_DragFrame, &photo, zoom, false, false, text, false, 1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    // The plain bubbles at device pixel ratio 2.
    for (const TPicture& p : {TPicture{"12mp", &photo}, TPicture{"48mp", &photo48}})
        for (int zoom : {25, 100, 300, 1000})
            benchmark::RegisterBenchmark(
                ("BM_DragFrame/dpr2/" + std::string(p.name) + "/" + std::to_string(zoom)).c_str(), BM_DragFrame,
                p.picture, zoom, false, false, TFrameText::Plain, false, 2)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::RegisterBenchmark("BM_ComposeView/kinds", [](benchmark::State& state) { composeView(state, true); })
        ->Args({100, 100})
        ->Args({25, 100})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_ViewMemcpy", BM_ViewMemcpy, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("BM_ViewMemcpy/dpr2", BM_ViewMemcpy, 2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_ZoomChange/48mp", BM_ZoomChange, &photo48)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_CrowdZoomChange", BM_CrowdZoomChange)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_CrowdDragFrame", BM_CrowdDragFrame)
        ->ArgName("zoom")
        ->Arg(100)
        ->Arg(1000)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ComposeView)->Args({100, 0})->Args({100, 10})->Args({100, 100})->Args({25, 100})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ComposeViewSmooth)->Args({100, 100})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(composeView, first, false, false, true)
    ->Args({100, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(composeView, smooth_first, false, true, true)
    ->Args({100, 100})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Memcpy)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    std::string variant;
    if (!TakeVariantArgument(argc, argv, variant))
        return 1;
    benchmark::AddCustomContext("variant", variant);
    QGuiApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"));
    registerViewBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    deldib(photo());
    deldib(made48);
    return 0;
}
