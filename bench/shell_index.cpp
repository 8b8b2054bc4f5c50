// The keyword index against a std::map of word to pages: building it from a
// generated course of 1,000 pages of text, and looking up 10,000 words, on
// the same words in the same run. The counters give the index file size
// against the text size.
#include "shell/IndexTable.h"

#include <benchmark/benchmark.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Four timed loops draw on one shared corpus, which is generated on first use from a fixed seed
// and then only read. The two build loops fill a fresh container from all the pages in each
// iteration; the two look-up loops fill theirs once, before timing starts, and then query it with
// the same word list. Both containers number the pages from 1. AddToMap folds words to lower case,
// so a look-up in the map must fold its word too.
struct Corpus {
    std::vector<std::string> pages; // one text per page
    std::vector<std::string> lookups;
    size_t textBytes = 0;
};

// Words of 3 to 10 letters from a vocabulary of 20,000, drawn with a skew
// like that of real text; 300 words a page.
const Corpus& TheCorpus()
{
    static const Corpus corpus = [] {
        Corpus c;
        std::mt19937 rng(1234);
        std::vector<std::string> vocabulary;
        std::uniform_int_distribution<int> length(3, 10), letter(0, 25);
        for (int i = 0; i < 20000; ++i) {
            std::string w;
            // Counting k down to 1 puts the capital on the last letter, and only for i = 0, 7, 14
            // and so on, so the words differ in case. Repeated words are not filtered out.
            for (int k = length(rng); k > 0; --k)
                w.push_back(static_cast<char>((k == 1 && i % 7 == 0 ? 'A' : 'a') + letter(rng)));
            vocabulary.push_back(w);
        }
        // The mean draw is about 2,000, so low indices dominate; the rare draws past the end wrap
        // round by the modulo, 20,005 becoming 5.
        std::geometric_distribution<int> skew(0.0005);
        auto draw = [&] { return vocabulary[static_cast<size_t>(skew(rng)) % vocabulary.size()]; };
        for (int p = 0; p < 1000; ++p) {
            std::string text;
            for (int k = 0; k < 300; ++k) {
                text += draw();
                // A full stop follows every fifteenth word, 20 a page; k = 299 is one of them, so
                // each page ends in a space.
                text += k % 15 == 14 ? ". " : " ";
            }
            c.textBytes += text.size();
            c.pages.push_back(text);
        }
        for (int i = 0; i < 10000; ++i)
            c.lookups.push_back(draw());
        return c;
    }();
    return corpus;
}

// The same splitting rules as the index, for the map.
void AddToMap(std::map<std::string, std::set<int>>& map, const std::string& text, int page)
{
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ')
            ++i;
        size_t start = i;
        while (i < text.size() && text[i] != ' ')
            ++i;
        std::string token = text.substr(start, i - start);
        // Drops everything from the first of these characters on: "end." gives "end", and
        // "one\ntwo" gives just "one", since only spaces separate tokens.
        size_t cut = token.find_first_of(".\r\n\x15");
        if (cut != std::string::npos)
            token.resize(cut);
        // The space at the end of a page leaves an empty token on the last pass, as does a token
        // that starts with a full stop.
        if (token.empty())
            continue;
        bool letters = true;
        for (char& ch : token) {
            if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')))
                letters = false;
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch - 'A' + 'a');
        }
        if (letters)
            map[token].insert(page);
    }
}

void BM_IndexBuild(benchmark::State& state)
{
    const Corpus& c = TheCorpus();
    // Declared outside the loop because the counters need the count after the last table is gone.
    size_t nodes = 0;
    for (auto _ : state) {
        CIndexTable table;
        for (size_t p = 0; p < c.pages.size(); ++p)
            table.AddText(c.pages[p].c_str(), static_cast<int>(p) + 1);
        nodes = static_cast<size_t>(table.GetNodeCount());
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.textBytes));
    state.counters["index_bytes"] = static_cast<double>(nodes * INDEX_RECORD_SIZE);
    state.counters["text_bytes"] = static_cast<double>(c.textBytes);
    state.counters["index_to_text"] = static_cast<double>(nodes * INDEX_RECORD_SIZE) / static_cast<double>(c.textBytes);
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond);

void BM_MapBuild(benchmark::State& state)
{
    const Corpus& c = TheCorpus();
    for (auto _ : state) {
        std::map<std::string, std::set<int>> map;
        for (size_t p = 0; p < c.pages.size(); ++p)
            AddToMap(map, c.pages[p], static_cast<int>(p) + 1);
        benchmark::DoNotOptimize(map.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.textBytes));
}
BENCHMARK(BM_MapBuild)->Unit(benchmark::kMillisecond);

void BM_IndexLookup(benchmark::State& state)
{
    const Corpus& c = TheCorpus();
    CIndexTable table;
    for (size_t p = 0; p < c.pages.size(); ++p)
        table.AddText(c.pages[p].c_str(), static_cast<int>(p) + 1);
    // Converted before timing, so that the loop measures the look-ups and not the making of the
    // strings.
    std::vector<CString> words;
    for (const std::string& w : c.lookups)
        words.emplace_back(w.c_str());
    for (auto _ : state) {
        size_t pages = 0;
        for (const CString& w : words)
            pages += table.GetPages(table.FindWord(w)).size();
        benchmark::DoNotOptimize(pages);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_IndexLookup)->Unit(benchmark::kMillisecond);

void BM_MapLookup(benchmark::State& state)
{
    const Corpus& c = TheCorpus();
    std::map<std::string, std::set<int>> map;
    for (size_t p = 0; p < c.pages.size(); ++p)
        AddToMap(map, c.pages[p], static_cast<int>(p) + 1);
    for (auto _ : state) {
        size_t pages = 0;
        for (const std::string& w : c.lookups) {
            // The keys are lower case, so the word is folded first; this copy and its folding
            // count in the measured time.
            std::string lower = w;
            for (char& ch : lower)
                if (ch >= 'A' && ch <= 'Z')
                    ch = static_cast<char>(ch - 'A' + 'a');
            auto it = map.find(lower);
            // A word that no page drew adds nothing. A hit copies its pages into a vector, because
            // the set's size alone would not walk them.
            if (it != map.end())
                pages += std::vector<int>(it->second.begin(), it->second.end()).size();
        }
        benchmark::DoNotOptimize(pages);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * c.lookups.size()));
}
BENCHMARK(BM_MapLookup)->Unit(benchmark::kMillisecond);

} // namespace
