// The progress window through a fill of 100,000 records of 4 fields: what each record costs
// with the headless widgetset, and with the terminal one drawing live bars or logging tenths to
// a stream that throws the text away. Prints the bytes written per record.
#include <benchmark/benchmark.h>

#include <ostream>
#include <streambuf>

#include "platform/vcl/buttons.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/gauges.h"
#include "platform/widgetset/headless.h"
#include "platform/widgetset/terminal.h"

namespace {

using namespace scribpak;

constexpr int kRecords = 100'000;
constexpr int kFields = 4;

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    int overflow(int c) override {
        ++count;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
};

void Fill() {
    TForm form(nullptr);
    form.setCaption(u8"正在进行打印");
    auto* panel = new TPanel(&form);
    panel->setParent(&form);
    auto* jd = new TGauge(&form);
    jd->setName("jd");
    jd->setParent(panel);
    auto* button = new TBitBtn(&form);
    button->setParent(panel);
    auto* jd2 = new TGauge(&form);
    jd2->setName("jd2");
    jd2->setParent(panel);
    form.Show();
    form.Update();
    for (int record = 1; record <= kRecords; ++record) {
        Application->ProcessMessages();
        jd->setMaxValue(kRecords);
        jd->setProgress(record);
        for (int field = 1; field <= kFields; ++field) {
            jd2->setMaxValue(kFields);
            jd2->setProgress(field);
        }
    }
    form.Hide();
}

void Run(benchmark::State& state, bool headless, bool live) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    if (headless) UseHeadlessWidgetset();
    for (auto _ : state) {
        if (!headless) UseTerminalWidgetset({false, &out, nullptr, live, -1});
        if (headless) static_cast<HeadlessWidgetset&>(Widgetset()).ClearEvents();
        Fill();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.counters["bytes_per_record"] = static_cast<double>(buffer.count) / (state.iterations() * kRecords);
    UseHeadlessWidgetset();
}

void BM_FillHeadless(benchmark::State& state) { Run(state, true, false); }
void BM_FillTerminalLive(benchmark::State& state) { Run(state, false, true); }
void BM_FillTerminalLog(benchmark::State& state) { Run(state, false, false); }

BENCHMARK(BM_FillHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTerminalLive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillTerminalLog)->Unit(benchmark::kMillisecond);

}  // namespace
