// Reading a 1 MB RTF document with our reader, against Qt's HTML reader on
// the same content (the probe makes the HTML from the RTF once).
#include "platform/richtext/RtfReadProbe.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// About 1 MB of RTF: paragraphs of mixed runs (fonts, sizes, bold, italic,
// underline, colours, hidden link codes), bullets and a small table now and
// then.
std::string MakeDocument()
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}{\\f2 Courier New;}}"
                      "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green128\\blue0;}"
                      "{\\*\\listtable{\\list{\\listlevel\\levelnfc23}\\listid1}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\n";
    int n = 0;
    while (rtf.size() < (1u << 20)) {
        ++n;
        if (n % 25 == 0) {
            for (int r = 0; r < 3; ++r) {
                rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000\n";
                for (int c = 0; c < 3; ++c)
                    rtf += "\\pard\\intbl cell " + std::to_string(r) + "," + std::to_string(c) + "\\cell";
                rtf += "\\row\n";
            }
            continue;
        }
        rtf += n % 7 == 0 ? "\\pard\\ls1\\ilvl0\\li720\\fi-360 " : n % 3 == 0 ? "\\pard\\qj\\sa120 " : "\\pard\\sa120 ";
        rtf += "{\\f1\\fs24 The learner reads paragraph " + std::to_string(n) + " of the course, }";
        rtf += "{\\f0\\fs24\\b important words }";
        rtf += "{\\f0\\fs24\\i in italics and }";
        rtf += "{\\f2\\fs20\\cf2 some code }";
        rtf += "{\\f0\\fs24\\ul\\cf1\\b\\protect a link}{\\v\\protect  {01234567-89AB-CDEF-0123-456789ABCDEF} }";
        rtf += "{\\f1\\fs24  and plain text that goes on for a while so that lines wrap in the window.}\\par\n";
    }
    rtf += "}";
    return rtf;
}

const platform::richtext::RtfReadProbe& Probe()
{
    static platform::richtext::RtfReadProbe probe(MakeDocument());
    return probe;
}

void BM_ReadRtfOurReader(benchmark::State& state)
{
    const auto& probe = Probe();
    for (auto _ : state)
        benchmark::DoNotOptimize(probe.ReadRtf());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * probe.RtfBytes()));
    state.counters["rtf_bytes"] = static_cast<double>(probe.RtfBytes());
}

void BM_ReadSameContentQtSetHtml(benchmark::State& state)
{
    const auto& probe = Probe();
    for (auto _ : state)
        benchmark::DoNotOptimize(probe.ReadHtml());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * probe.HtmlBytes()));
    state.counters["html_bytes"] = static_cast<double>(probe.HtmlBytes());
}

BENCHMARK(BM_ReadRtfOurReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadSameContentQtSetHtml)->Unit(benchmark::kMillisecond);

} // namespace
