// Inputs built against the name index and the positional reads, each beside
// its ordinary case, which it should stay within a small factor of:
// - a load of 65,536 keys (or sections) whose names share one 32-bit FNV-1a
//   hash, the index's hash once, against as many names of the same length;
// - a load of 65,536 keys whose names the index's fast hash, under this
//   process's key, puts in one probe run, as only someone who knew the key
//   could, against the same ordinary names;
// - listing 40,000 keys by position from the last to the first, against from
//   the first to the last;
// - deleting 10,000 keys from a section of 40,000, timed per deletion,
//   against one deletion from the same section;
// - with the layout kept, storing 20,000 new keys into a section of 20,000
//   that a blank line and the next header follow, against one that ends the
//   text.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Tamsel.h"
#include "src/document/Names.h"

namespace {

const int kLoadedNames = 1 << 16;
const int kBlockChars = 6;
const size_t kBlocks = 16;
const uint32_t kFnvStart = 2166136261u;

uint32_t Fnv1a(uint32_t state, const std::string& text) {
    for (unsigned char c : text) state = (state ^ c) * 16777619u;
    return state;
}

// Two blocks of lower-case letters that take FNV-1a from state to the same
// state, by a birthday search over random blocks (blocks of four letters or
// fewer, or counted in order, hardly ever meet); gives that state.
uint32_t CollidingBlocks(std::mt19937& random, uint32_t state, std::string* first, std::string* second) {
    std::unordered_map<uint32_t, std::string> seen;
    std::string block(kBlockChars, 'a');
    for (;;) {
        for (char& c : block) c = static_cast<char>('a' + random() % 26);
        const uint32_t after = Fnv1a(state, block);
        const auto found = seen.emplace(after, block);
        if (!found.second && found.first->second != block) {
            *first = found.first->second;
            *second = block;
            return after;
        }
    }
}

// 2^16 names of sixteen blocks, each block one of its pair: every name ends
// in the same FNV-1a state.
std::vector<std::string> CraftedNames() {
    std::mt19937 random(16);
    std::vector<std::string> pairs(2 * kBlocks);
    uint32_t state = kFnvStart;
    for (size_t i = 0; i < kBlocks; ++i) state = CollidingBlocks(random, state, &pairs[2 * i], &pairs[2 * i + 1]);
    std::vector<std::string> names;
    for (int bits = 0; bits < kLoadedNames; ++bits) {
        std::string name;
        for (size_t i = 0; i < kBlocks; ++i) name += pairs[2 * i + ((bits >> i) & 1)];
        names.push_back(name);
    }
    return names;
}

// As many names of the same length, of random letters.
std::vector<std::string> OrdinaryNames() {
    std::mt19937 random(7);
    std::vector<std::string> names;
    for (int n = 0; n < kLoadedNames; ++n) {
        std::string name;
        for (size_t i = 0; i < kBlocks * kBlockChars; ++i) name += static_cast<char>('a' + random() % 26);
        names.push_back(name);
    }
    return names;
}

// As many names of the same length, of random letters, each of whose fast
// hashes falls in the first 64th of the table a read makes for them: one
// probe run of all of them.
std::vector<std::string> NamesOfOneRun() {
    std::mt19937 random(9);
    const uint64_t slots = kLoadedNames + kLoadedNames / 3 + 1;
    std::vector<std::string> names;
    std::string name(kBlocks * kBlockChars, 'a');
    while (names.size() < static_cast<size_t>(kLoadedNames)) {
        for (char& c : name) c = static_cast<char>('a' + random() % 26);
        const uint32_t hash = tamsel::FoldedHash(tamsel::NameHash::Fast, name.data(), name.size());
        if ((static_cast<uint64_t>(hash) * slots >> 32) < slots / 64) names.push_back(name);
    }
    return names;
}

std::string KeysText(const std::vector<std::string>& names) {
    std::string text = "[s]\n";
    for (const std::string& name : names) text += name + "=1\n";
    return text;
}

std::string SectionsText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += "[" + name + "]\nk=1\n";
    return text;
}

void Load(benchmark::State& state, const std::string& text) {
    std::vector<char> buffer(text.size() + 1);
    for (auto _ : state) {
        std::copy(text.begin(), text.end(), buffer.begin());
        buffer.back() = '\0';
        const auto start = std::chrono::steady_clock::now();
        void* handle = ConfigOpenIni(buffer.data());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!handle) state.SkipWithError("the text was refused");
        ConfigCloseIni(handle);
    }
    state.SetItemsProcessed(state.iterations() * kLoadedNames);
}

// The crafted names share one FNV-1a hash, or the case shows nothing.
std::vector<std::string> Names(benchmark::State& state, bool crafted) {
    std::vector<std::string> names = crafted ? CraftedNames() : OrdinaryNames();
    std::unordered_set<uint32_t> hashes;
    for (const std::string& name : names) hashes.insert(Fnv1a(kFnvStart, name));
    if (crafted && hashes.size() != 1) state.SkipWithError("the crafted names do not share one hash");
    return names;
}

void LoadKeys(benchmark::State& state, bool crafted) { Load(state, KeysText(Names(state, crafted))); }
BENCHMARK_CAPTURE(LoadKeys, ordinary, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(LoadKeys, fnv1a_colliding, true)->Unit(benchmark::kMillisecond)->UseManualTime();

void LoadKeysOfOneRun(benchmark::State& state) { Load(state, KeysText(NamesOfOneRun())); }
BENCHMARK(LoadKeysOfOneRun)->Unit(benchmark::kMillisecond)->UseManualTime();

void LoadSections(benchmark::State& state, bool crafted) { Load(state, SectionsText(Names(state, crafted))); }
BENCHMARK_CAPTURE(LoadSections, ordinary, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(LoadSections, fnv1a_colliding, true)->Unit(benchmark::kMillisecond)->UseManualTime();

const int kSectionKeys = 40000;

// One section of kSectionKeys keys, key0 to key39999, a comment every tenth line.
void* OpenLargeSection() {
    std::string text = "[s]\n";
    for (int i = 0; i < kSectionKeys; ++i) {
        if (i % 10 == 0) text += "; about key" + std::to_string(i) + "\n";
        text += "key" + std::to_string(i) + " = value " + std::to_string(i) + "\n";
    }
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return ConfigOpenIni(buffer.data());
}

// Every key's name by position, as a host lists them: the count asked
// before each step, or not at all.
void ListKeys(benchmark::State& state, bool backwards, bool countFirst) {
    void* handle = OpenLargeSection();
    wchar_t name[TAMSEL_NAME_CHARS];
    for (auto _ : state) {
        for (TamselLong step = 0; step < kSectionKeys; ++step) {
            if (countFirst) benchmark::DoNotOptimize(ConfigGetKeyCount(handle, 0));
            const TamselLong key = backwards ? kSectionKeys - 1 - step : step;
            benchmark::DoNotOptimize(ConfigGetKeyName(handle, 0, key, name, TAMSEL_NAME_CHARS));
        }
        // A change in between, so that no listing finds the last one's place.
        ConfigSetStringValue(handle, L"s", L"key0", L"value 0");
    }
    state.SetItemsProcessed(state.iterations() * kSectionKeys);
    ConfigCloseIni(handle);
}
BENCHMARK_CAPTURE(ListKeys, forwards, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListKeys, backwards, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ListKeys, backwards_counting, true, true)->Unit(benchmark::kMillisecond);

// Deletes state.range(0) keys from the large section, every fourth from the
// front, each timed: items_per_second is deletions per second.
void DeleteKeys(benchmark::State& state) {
    const int deletions = static_cast<int>(state.range(0));
    std::vector<std::wstring> names;
    names.reserve(static_cast<size_t>(deletions));
    for (int i = 0; i < deletions; ++i) names.push_back(L"key" + std::to_wstring(4 * i));
    for (auto _ : state) {
        void* handle = OpenLargeSection();
        const auto start = std::chrono::steady_clock::now();
        for (const std::wstring& name : names) benchmark::DoNotOptimize(ConfigDeleteKey(handle, L"s", name.c_str()));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ConfigCloseIni(handle);
    }
    state.SetItemsProcessed(state.iterations() * deletions);
}
// Each round opens the section anew, which takes far longer than one
// deletion: the rounds are counted, not left to the time taken.
BENCHMARK(DeleteKeys)->ArgName("deletions")->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(DeleteKeys)->ArgName("deletions")->Arg(10000)->Iterations(5)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Stores kMergedKeys new keys, with the layout kept, into a section of as
// many, which the blank line and header of another section follow or not;
// each new key goes before the lines that end the section. Timed per store.
const int kMergedKeys = 20000;

void MergeNewKeys(benchmark::State& state, bool sectionFollows) {
    std::string text = "[s]\n";
    for (int i = 0; i < kMergedKeys; ++i) text += "key" + std::to_string(i) + " = value\n";
    if (sectionFollows) text += "\n[t]\nkey = value\n";
    std::vector<std::wstring> names;
    names.reserve(kMergedKeys);
    for (int i = 0; i < kMergedKeys; ++i) names.push_back(L"new" + std::to_wstring(i));
    for (auto _ : state) {
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        void* handle = ConfigOpenIni(buffer.data());
        ConfigKeepLayout(handle, 1);
        const auto start = std::chrono::steady_clock::now();
        for (const std::wstring& name : names)
            benchmark::DoNotOptimize(ConfigSetStringValue(handle, L"s", name.c_str(), L"merged"));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        ConfigCloseIni(handle);
    }
    state.SetItemsProcessed(state.iterations() * kMergedKeys);
}
BENCHMARK_CAPTURE(MergeNewKeys, section_ends_the_text, false)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(MergeNewKeys, section_followed, true)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
