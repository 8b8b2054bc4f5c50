// Answer checking: the program's regular expressions against std::regex and
// PCRE2 on the same stored answer patterns and typed answers, and the worst
// case of a pathological pattern under the step budget.
#include "questions/AnswerCheck.h"
#include "questions/RegExp.h"

#include <benchmark/benchmark.h>

// Has to come before pcre2.h, which reads it to map the generic names such as pcre2_compile onto
// the functions for 8-bit code units; the cases are plain char strings.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

namespace {

// Both are null-terminated literals that live as long as the process, so the matchers can be given
// the bare pointers.
struct Case {
    const char* pattern;
    const char* text;
};

// Stored answers as authors write them, and typed answers (upper case).
const Case kCases[] = {
    {"PARIS", "THE CAPITAL IS PARIS"},
    {"^(THE )?EIFFEL TOWER$", "THE EIFFEL TOWER"},
    {"COLOU?R", "WHAT COLOR IS IT"},
    {"GR[AE]Y", "A GREY SKY"},
    {"[0-9]+ KG", "ABOUT 250 KG OF STEEL"},
    {"(RED|GREEN|BLUE) LIGHT", "THE GREEN LIGHT IS ON"},
    {".*DOG", "A VERY HOT DOG"},
    {"^[A-Z]+ [A-Z]+$", "ADA LOVELACE"},
    {"PHOTOSYNTHESIS", "I THINK IT IS PHOTOSINTHESIS"},
    {"(NEW )?YORK", "LONDON"},
};

void BM_OurRegExp(benchmark::State& state)
{
    // Compiled before the timed loop, so only searching is measured; compiled[i] belongs to
    // kCases[i].
    std::vector<CRegExp> compiled(std::size(kCases));
    for (size_t i = 0; i < std::size(kCases); ++i)
        compiled[i].Compile(kCases[i].pattern);
    for (auto _ : state)
        for (size_t i = 0; i < std::size(kCases); ++i)
            benchmark::DoNotOptimize(compiled[i].Search(kCases[i].text));
    // One item is one pattern searched in one text, so 1000 iterations over the ten cases count as
    // 10000 items. The benchmarks over kCases all count this way, which makes their items per
    // second comparable.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kCases)));
}
BENCHMARK(BM_OurRegExp);

void BM_StdRegex(benchmark::State& state)
{
    std::vector<std::regex> compiled;
    // Without the extended flag std::regex would read the patterns as ECMAScript, which picks
    // among alternatives by other rules.
    for (const Case& c : kCases)
        compiled.emplace_back(c.pattern, std::regex::extended);
    for (auto _ : state)
        for (size_t i = 0; i < std::size(kCases); ++i) {
            // Made anew for each search, so the cost of filling an empty result is part of the
            // time.
            std::cmatch m;
            benchmark::DoNotOptimize(std::regex_search(kCases[i].text, m, compiled[i]));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kCases)));
}
BENCHMARK(BM_StdRegex);

void BM_Pcre2(benchmark::State& state)
{
    std::vector<pcre2_code*> compiled;
    for (const Case& c : kCases) {
        int nError = 0;
        PCRE2_SIZE nOffset = 0;
        // No call to pcre2_jit_compile follows, so pcre2_match runs its interpreter.
        compiled.push_back(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.pattern), PCRE2_ZERO_TERMINATED, 0, &nError,
                                         &nOffset, nullptr));
    }
    // Room for ten pairs of offsets, the whole match and nine groups; no case has more than one
    // group. It is reused, so the searches don't pay for creating it.
    pcre2_match_data* data = pcre2_match_data_create(10, nullptr);
    for (auto _ : state)
        for (size_t i = 0; i < std::size(kCases); ++i)
            benchmark::DoNotOptimize(pcre2_match(compiled[i], reinterpret_cast<PCRE2_SPTR>(kCases[i].text),
                                                 strlen(kCases[i].text), 0, 0, data, nullptr));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kCases)));
    pcre2_match_data_free(data);
    for (pcre2_code* code : compiled)
        pcre2_code_free(code);
}
BENCHMARK(BM_Pcre2);

// As the answer check does it: compile the stored answer, then search.
void BM_OurCompileAndSearch(benchmark::State& state)
{
    for (auto _ : state)
        for (const Case& c : kCases) {
            CRegExp re;
            re.Compile(c.pattern);
            benchmark::DoNotOptimize(re.Search(c.text));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kCases)));
}
BENCHMARK(BM_OurCompileAndSearch);

void BM_StdRegexCompileAndSearch(benchmark::State& state)
{
    for (auto _ : state)
        for (const Case& c : kCases) {
            // Building the regex is inside the timing here, and so is its destruction at the end
            // of each case.
            std::regex re(c.pattern, std::regex::extended);
            std::cmatch m;
            benchmark::DoNotOptimize(std::regex_search(c.text, m, re));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kCases)));
}
BENCHMARK(BM_StdRegexCompileAndSearch);

void BM_Pcre2CompileAndSearch(benchmark::State& state)
{
    // Kept outside the loop: the time covers compiling, searching and freeing the code, not making
    // this block.
    pcre2_match_data* data = pcre2_match_data_create(10, nullptr);
    for (auto _ : state)
        for (const Case& c : kCases) {
            int nError = 0;
            PCRE2_SIZE nOffset = 0;
            pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(c.pattern), PCRE2_ZERO_TERMINATED, 0,
                                             &nError, &nOffset, nullptr);
            benchmark::DoNotOptimize(
                pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(c.text), strlen(c.text), 0, 0, data, nullptr));
            // The caller owns the compiled code, so it is freed in every pass; otherwise memory
            // would grow with the iteration count.
            pcre2_code_free(code);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kCases)));
    pcre2_match_data_free(data);
}
BENCHMARK(BM_Pcre2CompileAndSearch);

// The worst case: an exponential pattern ends at the step budget.
void BM_OurPathologicalUnderBudget(benchmark::State& state)
{
    // Either branch can take each A, so 40 of them give 2^40 paths, about 10^12, and from the
    // first A all fail at the C. The closing B would match with no repeats, so a mere check that
    // the text holds a B can't rule it out early.
    const std::string text = std::string(40, 'A') + "C B";
    CRegExp re;
    re.Compile("(A|A)*B$");
    for (auto _ : state)
        benchmark::DoNotOptimize(re.Search(text.c_str()));
}
BENCHMARK(BM_OurPathologicalUnderBudget)->Unit(benchmark::kMillisecond);

void BM_WildcardMatch(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(CAnswerCheck::WildcardMatch("*ING", "SINGING"));
        benchmark::DoNotOptimize(CAnswerCheck::WildcardMatch("~RED~GREEN~BLUE", "BLUE GREEN RED"));
        benchmark::DoNotOptimize(CAnswerCheck::WildcardMatch("?AT", "CAT"));
    }
    // The 3 is the number of WildcardMatch calls in the loop and has to change with them.
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_WildcardMatch);

} // namespace
