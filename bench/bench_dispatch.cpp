// Cost of one late-bound call, end to end: packing the arguments, finding the member by name,
// running a trivial handler and converting its arguments.
#include <benchmark/benchmark.h>

#include "tests/ole/test_server.h"

namespace {

using namespace scribpak;

void MethodCall(benchmark::State& state) {
    OleVariant sheet(new test::Sheet);
    for (auto _ : state) benchmark::DoNotOptimize(sheet.OleFunction("Add", 1, 2));
}
BENCHMARK(MethodCall);

void PropertyGet(benchmark::State& state) {
    OleVariant cell(new test::Cell(1));
    for (auto _ : state) benchmark::DoNotOptimize(cell.OlePropertyGet("Row"));
}
BENCHMARK(PropertyGet);

// The value is already a variant, as when a caller passes one it holds.
void PropertyPutVariant(benchmark::State& state) {
    OleVariant cell(new test::Cell(1));
    OleVariant value(AnsiString("cell text"));
    for (auto _ : state) cell.OlePropertySet("Text", value);
}
BENCHMARK(PropertyPutVariant);

// The value is ANSI text, converted to a wide string at each call.
void PropertyPutAnsiString(benchmark::State& state) {
    OleVariant cell(new test::Cell(1));
    AnsiString value(u8"单元格文本 cell text");
    for (auto _ : state) cell.OlePropertySet("Text", value);
}
BENCHMARK(PropertyPutAnsiString);

void UnknownMember(benchmark::State& state) {
    OleVariant cell(new test::Cell(1));
    for (auto _ : state) {
        try {
            cell.OlePropertyGet("Colour");
        } catch (const EOleException&) {
            // Expected: the failed lookup is what is measured.
        }
    }
}
BENCHMARK(UnknownMember);

}  // namespace
