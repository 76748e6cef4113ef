// A 1 MiB text chapter turned into the reader's rows, as a chapter opens:
// the manager's rows (header, "\t" + each paragraph, end) and the split at a
// saved record into the rows shown at once and the rest added a frame later.
// Measured against a plain split of the same text at "\r\n", in the same run,
// so the ratio between the two is what the rows cost over the bare split.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "story/TxtNovelChapterMgr.h"

namespace {

constexpr size_t CHAPTER_BYTES = 1 << 20;

// Paragraphs of 80 to 680 bytes, every seventh followed by a blank line, up to 1 MiB.
const std::string& ChapterText() {
    static const std::string text = [] {
        std::string out;
        out.reserve(CHAPTER_BYTES + 1024);
        unsigned seed = 12345;
        int paragraph = 0;
        while (out.size() < CHAPTER_BYTES) {
            seed = seed * 1103515245u + 12345u;
            const size_t length = 80 + (seed >> 16) % 600;
            for (size_t i = 0; i < length; ++i)
                out += (i % 7 == 6) ? ' ' : static_cast<char>('a' + (i * 31 + paragraph) % 26);
            out += "\r\n";
            if (++paragraph % 7 == 0) out += "\r\n";
        }
        out.resize(CHAPTER_BYTES);
        return out;
    }();
    return text;
}

void BM_PlainSplit(benchmark::State& state) {
    const std::string& text = ChapterText();
    for (auto _ : state) {
        std::vector<std::string> pieces;
        size_t start = 0;
        while (true) {
            const size_t at = text.find("\r\n", start);
            pieces.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
            if (at == std::string::npos) break;
            start = at + 2;
        }
        benchmark::DoNotOptimize(pieces.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ChapterRowsOpenedAtRecord(benchmark::State& state) {
    TxtNovelChapterMgr& mgr = TxtNovelChapterMgr::Inst();
    mgr.content = ChapterText();
    mgr.chapter = TextNovelChapter{};
    mgr.chapter->index = 3;
    mgr.chapter->id = 7003;
    size_t rowCount = 0;
    for (auto _ : state) {
        std::vector<TxtReadListItemInfo> rows = mgr.GetChapterContentList();
        // Opened at a record in the middle: the rows up to it show at once, the rest follow.
        const int record = static_cast<int>(rows.size() / 2);
        std::vector<TxtReadListItemInfo> first;
        std::vector<TxtReadListItemInfo> rest;
        for (auto& row : rows) (row.order <= record ? first : rest).push_back(std::move(row));
        rowCount = first.size() + rest.size();
        benchmark::DoNotOptimize(first.data());
        benchmark::DoNotOptimize(rest.data());
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = static_cast<double>(rowCount);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(mgr.content.size()));
    mgr.ClearChapterConfig();
}

}  // namespace

BENCHMARK(BM_PlainSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChapterRowsOpenedAtRecord)->Unit(benchmark::kMillisecond);
