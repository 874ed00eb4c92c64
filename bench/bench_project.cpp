// Saving and opening projects.
//
//   BM_ProjectSave/48mp          WriteProjectFile of an 8000 x 6000 photo
//   BM_ProjectSaveQtWriter/48mp  the same file made as projects were once
//                                made: Qt's PNG writer with its defaults into
//                                memory, the project chunk put in, QSaveFile
//   BM_WritePicture/png48mp      saving the same photo as a PNG picture
//   BM_ProjectRead/48mp          ReadProjectFile of the project saved above
//   BM_OpenProject/<n>bubbles    the main window opening a project of a small
//                                picture with n bubbles, as "Projekt öffnen..."
//                                does (reading, the list, the history, a paint)
//   BM_BubblesOneByOne/<n>       n bubbles into an empty list one at a time,
//                                the list growing a hundred at a time
//   BM_BubblesReserved/<n>       the same after one Reserve, as opening does
//   BM_BubblesAtOnce/<n>         InsertBubbles of all n
//
// Wall-clock and processor times; run with --benchmark_repetitions=3 for
// medians.
#include "Bildkern2.h"
#include "BubbleList.h"
#include "DibImage.h"
#include "MainUnit.h"
#include "PhotoFixtures.h"
#include "PictureWriter.h"
#include "PngChunks.h"
#include "ProjectFile.h"
#include "TBubble.h"
#include "TDynaArray.h"
#include "TPlauderwolkeApplication.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Times saving and opening projects, with plain picture saving and bubble-list filling beside
// them. An 8000 x 6000 synthetic photo is made once and converted once to a 24-bit picture. That
// picture is written by WriteProjectFile, by Qt's PNG writer with the project chunk inserted and
// QSaveFile, and as a plain PNG, and the project is then read back. The main window opens
// small-picture projects of 100000 and 1000000 bubbles. The temporary folder, photo and picture
// are function statics built on first use, and main must create the forms before any benchmark
// runs, since openProject goes through MainForm.
QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QImage& photo48()
{
    // Built on the first call only; every later call returns the same image, so callers call it
    // once before their loop to keep its cost out of the timing.
    static const QImage image = syntheticPhoto(8000, 6000);
    return image;
}

// The photo as the picture library holds it: 24 bits.
const TDib& picture48()
{
    // Converted once and never released with deldib; it lives until the program ends.
    static const TDib picture = DibFromImage(photo48());
    return picture;
}

TProject projectWith(int bubbles)
{
    TProject project;
    for (int i = 0; i < bubbles; ++i) {
        // Positions wrap every 300 x 200 = 60000 bubbles: bubble 60301 gets x = 1, y = 1 like
        // bubble 301, so the larger counts overlap.
        const std::int32_t x = i % 300, y = (i / 300) % 200;
        project.Bubbles.push_back({{x, y, x + 40, y + 20, x + 50, y + 30}, std::string("Hallo ") + std::to_string(i)});
    }
    return project;
}

QString project48Path()
{
    return folder().filePath(QStringLiteral("foto.plauderwolke"));
}

void projectSave(benchmark::State& state)
{
    picture48(); // made before the clock runs
    const TProject project = projectWith(10);
    for (auto _ : state) {
        QString reason;
        // The same path on every iteration, so each write replaces the last; projectRead opens
        // whatever was written last.
        if (!WriteProjectFile(project48Path(), picture48(), project, &reason)) {
            state.SkipWithError(qPrintable(reason));
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(project48Path()).size());
}

void projectSaveQtWriter(benchmark::State& state)
{
    picture48();
    const TProject project = projectWith(10);
    const QString path = folder().filePath(QStringLiteral("qt.plauderwolke"));
    for (auto _ : state) {
        // Converting back to a QImage is inside the loop, so it counts toward this way's time.
        const QImage image = ImageFromDib(picture48());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) {
            state.SkipWithError(qPrintable(writer.errorString()));
            break;
        }
        const QByteArray bytes = InsertChunkAfterHeader(png, ProjectChunkType, EncodeProject(project, image.size()));
        QSaveFile file(path);
        // QSaveFile only replaces the target on commit, so a failed commit leaves no half-written
        // file.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
            state.SkipWithError("cannot write");
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void writePicture(benchmark::State& state)
{
    photo48();
    const QString path = folder().filePath(QStringLiteral("foto.png"));
    for (auto _ : state) {
        QString reason;
        if (!WritePicture(photo48(), path, &reason)) {
            state.SkipWithError(qPrintable(reason));
            break;
        }
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void projectRead(benchmark::State& state)
{
    // Writes the project only when BM_ProjectSave has not already left it, for example when a
    // filter skipped that benchmark.
    if (!QFileInfo::exists(project48Path()) && !WriteProjectFile(project48Path(), picture48(), projectWith(10), nullptr)) {
        state.SkipWithError("cannot write the project");
        return;
    }
    for (auto _ : state) {
        TProjectReading reading = ReadProjectFile(project48Path());
        if (reading.Picture.Bits == nullptr) {
            state.SkipWithError(qPrintable(reading.Message));
            break;
        }
        // Released every iteration so repetitions do not pile up 48-megapixel pictures.
        deldib(reading.Picture);
    }
}

QString bubblesProject(int bubbles)
{
    const QString path = folder().filePath(QStringLiteral("blasen%1.plauderwolke").arg(bubbles));
    // Made once per bubble count and kept for later runs; the write's result is not checked, so a
    // failed write shows up only as the bubble count check failing.
    if (!QFileInfo::exists(path)) {
        const TDib picture = DibFromImage(syntheticPhoto(400, 300));
        WriteProjectFile(path, picture, projectWith(bubbles), nullptr);
        deldib(picture);
    }
    return path;
}

void openProject(benchmark::State& state)
{
    const int bubbles = int(state.range(0));
    const QString path = bubblesProject(bubbles);
    for (auto _ : state) {
        MainForm->OpenPictureFile(path);
        // Lets the events queued by opening, such as the paint, run inside the timing.
        QCoreApplication::processEvents();
        // The check of the bubble count is kept out of the timing.
        state.PauseTiming();
        if (BubbleCount(MainForm->Page().Bubbles()) != bubbles) {
            state.SkipWithError("the bubbles did not arrive");
            break;
        }
        state.ResumeTiming();
    }
}

enum class Way { OneByOne, Reserved, AtOnce };

void installBubbles(benchmark::State& state, Way way)
{
    const TProject project = projectWith(int(state.range(0)));
    for (auto _ : state) {
        TDynaArray list(sizeof(TBubble), nullptr);
        if (way == Way::AtOnce) {
            InsertBubbles(list, 0, project.Bubbles);
        } else {
            if (way == Way::Reserved)
                list.Reserve(static_cast<std::uint32_t>(project.Bubbles.size()));
            for (const TKeptBubble& b : project.Bubbles)
                InsertBubble(list, BubbleCount(list), b);
        }
        benchmark::DoNotOptimize(list.Data());
        // Clearing is left out of the timing, so only the filling is measured.
        state.PauseTiming();
        ClearBubbles(list);
        state.ResumeTiming();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform lets the main window be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TPlauderwolkeApplication application(argc, argv);
    application.Initialize();
    // Without this the application could quit when a window closes during a benchmark.
    application.setQuitOnLastWindowClosed(false);
    // CreateForms sets up MainForm, which openProject depends on.
    application.CreateForms();
    MainForm->show();
    QCoreApplication::processEvents();

    // MeasureProcessCPUTime counts the processor time of every thread, not just the benchmark's
    // own.
    const auto slow = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    };
    // A single iteration per run, since each run writes 48 megapixels; repetitions give the
    // medians.
    slow(benchmark::RegisterBenchmark("BM_ProjectSave/48mp", projectSave)->Iterations(1));
    slow(benchmark::RegisterBenchmark("BM_ProjectSaveQtWriter/48mp", projectSaveQtWriter)->Iterations(1));
    slow(benchmark::RegisterBenchmark("BM_WritePicture/png48mp", writePicture)->Iterations(1));
    slow(benchmark::RegisterBenchmark("BM_ProjectRead/48mp", projectRead)->Iterations(1));
    slow(benchmark::RegisterBenchmark("BM_OpenProject", openProject)->Arg(100000)->Arg(1000000)->Iterations(1));
    // Only 100000 here, the one-by-one way being timed against the others at that size alone.
    slow(benchmark::RegisterBenchmark("BM_BubblesOneByOne", [](benchmark::State& s) { installBubbles(s, Way::OneByOne); })
             ->Arg(100000));
    slow(benchmark::RegisterBenchmark("BM_BubblesReserved", [](benchmark::State& s) { installBubbles(s, Way::Reserved); })
             ->Arg(100000)
             ->Arg(1000000));
    slow(benchmark::RegisterBenchmark("BM_BubblesAtOnce", [](benchmark::State& s) { installBubbles(s, Way::AtOnce); })
             ->Arg(100000)
             ->Arg(1000000));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The forms are destroyed only after the benchmark library has shut down.
    application.DestroyForms();
    return 0;
}
