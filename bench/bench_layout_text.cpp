// Laying out a bubble's text: a German text of 500 characters in a 400 x 300
// ellipse, the lines following its shape. Built into bench_compose, so that
// it runs beside BM_ViewMemcpy (a plain copy of a visible frame's bytes):
//
//   bench_compose --benchmark_filter='BM_LayoutText|BM_ViewMemcpy' --benchmark_repetitions=5
#include "TextLayout.h"

#include <benchmark/benchmark.h>

#include <QFont>
#include <QString>

#include <string>

namespace {

// 500 characters (QChar) of German prose with umlauts and ß.
std::string germanText()
{
    const QString sentence = QString::fromUtf8(
        "Über den Dächern der Stadt zogen graue Wolken, und die Straßen glänzten nach dem Regen. ");
    QString text;
    while (text.size() < 500)
        text += sentence;
    text.truncate(500);
    return text.toStdString();
}

void BM_LayoutText(benchmark::State& state)
{
    const std::string text = germanText();
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(15);
    const QRect body(100, 80, 400, 300);
    const qreal margin = 5;
    const QRect textBox = TextBoxOfBody(body, margin);
    TTextLayoutSettings settings;
    settings.Align = TTextAlign::Centre;
    settings.FollowShape = true;
    std::size_t lines = 0;
    bool overflow = false;
    for (auto _ : state) {
        const TTextLayout layout = LayOutText(text.c_str(), font, body, textBox, TTextShape::Ellipse, margin,
                                              settings);
        lines = layout.Lines.size();
        overflow = layout.Overflow;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["overflow"] = overflow ? 1 : 0;
}

} // namespace

BENCHMARK(BM_LayoutText)->Unit(benchmark::kMillisecond)->UseRealTime();
