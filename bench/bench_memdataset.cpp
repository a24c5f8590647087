// TMemDataSet at report size: 1,000,000 records of 6 fields, filled and walked as the automatic
// fill walks them (every field as text). Prints the heap held per record.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "platform/db/memdataset.h"

namespace {

using namespace scribpak;

constexpr int kRecords = 1'000'000;

void Define(TMemDataSet& data) {
    data.AddField("id", ftInteger);
    data.AddField("name", ftString);
    data.AddField("city", ftString);
    data.AddField("amount", ftFloat);
    data.AddField("paid", ftBoolean);
    data.AddField("day", ftDate);
}

void Fill(TMemDataSet& data) {
    const AnsiString city(u8"北京");
    for (int i = 0; i < kRecords; ++i)
        data.AppendRecord({i, AnsiString("customer ") + IntToStr(i), city, i * 0.25, i % 2 == 0,
                           FieldValue::DateTime(45000 + i % 365)});
}

void BM_AppendRecords(benchmark::State& state) {
    for (auto _ : state) {
        TMemDataSet data;
        Define(data);
        std::size_t before = mallinfo2().uordblks;
        Fill(data);
        state.counters["heap_bytes_per_record"] =
            static_cast<double>(mallinfo2().uordblks - before) / kRecords;
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendRecords)->Unit(benchmark::kMillisecond);

void BM_WalkAsString(benchmark::State& state) {
    TMemDataSet data;
    Define(data);
    Fill(data);
    data.Open();
    for (auto _ : state) {
        std::size_t bytes = 0;
        for (data.First(); !data.Eof(); data.Next())
            for (int f = 0; f < data.FieldCount(); ++f) bytes += data.Fields(f)->AsString().Length();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_WalkAsString)->Unit(benchmark::kMillisecond);

}  // namespace
