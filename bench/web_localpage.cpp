// The document made of a page of this computer before the engine sees it
// (platform/web/LocalPageDocument.h): its time per byte stays the same from
// a small page to the largest shown, whatever the page holds. Pages of
// plain paragraphs, and pages of many comments (each comment's end was
// once looked for to the end of the page, once per comment). Compare the
// bytes per second across the sizes of one kind: they stay level, but for
// one step where the text of the page (two bytes a letter) outgrows the
// blocks the allocator keeps, and each reading takes fresh memory from
// the system (here between 8 and 16 MB); from there on they are level
// again. The pages go well past the largest shown (the engine's own time
// to show one: bench/web_localpage_shown.cpp).
#include "platform/web/LocalPageDocument.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Page(size_t size, const std::string& piece)
{
    std::string page = "<!DOCTYPE html><html><body>";
    while (page.size() < size)
        page += piece;
    return page;
}

void Measure(benchmark::State& state, const std::string& piece)
{
    const std::string page = Page(static_cast<size_t>(state.range(0)), piece);
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::web::LocalPageDocument(page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}

void BM_LocalPageOfParagraphs(benchmark::State& state)
{
    Measure(state, "<p>Lorem ipsum dolor sit amet, \xC3\xBC" "ber alle Berge.</p>\n");
}
BENCHMARK(BM_LocalPageOfParagraphs)->RangeMultiplier(2)->Range(1 << 20, 32 << 20)->Unit(benchmark::kMillisecond);

// Comments before anything else of the page: the reading of its rendering
// mode passes each of them.
void BM_LocalPageOfComments(benchmark::State& state)
{
    const std::string page = std::string() + [&] {
        std::string comments;
        while (comments.size() < static_cast<size_t>(state.range(0)))
            comments += "<!-- a -->\n";
        return comments;
    }() + "<p>x</p>";
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::web::LocalPageDocument(page));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_LocalPageOfComments)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond);

} // namespace
