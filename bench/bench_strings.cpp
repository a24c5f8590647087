// Code-page conversions as a cell write does them, and list lookups.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/rtl/ansistring.h"
#include "platform/rtl/strings.h"
#include "platform/rtl/sysutils.h"

namespace scribpak {
namespace {

void BM_FromUtf8Ascii(benchmark::State& state) {
    const std::string text = "Total 12345.67";
    for (auto _ : state) benchmark::DoNotOptimize(AnsiString::FromUtf8(text));
}
BENCHMARK(BM_FromUtf8Ascii);

void BM_FromUtf8Chinese(benchmark::State& state) {
    const std::string text = "统计报表：第一季度收入";
    for (auto _ : state) benchmark::DoNotOptimize(AnsiString::FromUtf8(text));
}
BENCHMARK(BM_FromUtf8Chinese);

void BM_ToUtf16Chinese(benchmark::State& state) {
    const AnsiString text(u8"统计报表：第一季度收入");
    for (auto _ : state) benchmark::DoNotOptimize(text.ToUtf16());
}
BENCHMARK(BM_ToUtf16Chinese);

void BM_ToUtf16Ascii(benchmark::State& state) {
    const AnsiString text("Total 12345.67");
    for (auto _ : state) benchmark::DoNotOptimize(text.ToUtf16());
}
BENCHMARK(BM_ToUtf16Ascii);

// A field's text from SQLite (UTF-8) into an ANSI string of the code page state.range(0), and on
// to the UTF-8 the document takes: what each value a fill writes goes through (the ANSI string
// keeps the UTF-8 it was made from).
void BM_FieldTextRoundTrip(benchmark::State& state) {
    const int saved = GetACP();
    SetACP(static_cast<int>(state.range(0)));
    const std::string text = "客户要求加急处理 Zhang San";
    for (auto _ : state) benchmark::DoNotOptimize(AnsiString::FromUtf8(text).ToUtf8());
    SetACP(saved);
}
BENCHMARK(BM_FieldTextRoundTrip)->ArgName("cp")->Arg(936)->Arg(54936)->Arg(65001);

// A form field looked up by name in a list of state.range(0) names.
void BM_IndexOfLast(benchmark::State& state) {
    TStringList names;
    for (int i = 0; i < state.range(0); ++i) names.Add(AnsiString(u8"字段") + IntToStr(i));
    const AnsiString last = names[names.Count() - 1];
    for (auto _ : state) benchmark::DoNotOptimize(names.IndexOf(last));
}
BENCHMARK(BM_IndexOfLast)->Arg(10)->Arg(100);

void BM_FloatToStr(benchmark::State& state) {
    double v = 1234.5678;
    for (auto _ : state) benchmark::DoNotOptimize(FloatToStr(v));
}
BENCHMARK(BM_FloatToStr);

}  // namespace
}  // namespace scribpak
