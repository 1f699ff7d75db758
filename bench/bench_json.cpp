// The saved-board record (81 cells {"TYPE", "NUM"}) written and read by our codec, next to
// RapidJSON doing the same work on its own.
//
// Each pair is compared by its medians over several repetitions; run with
// --benchmark_enable_random_interleaving=true (as `make bench` does) so that both sides of a pair
// see the same machine: on a shared machine the speed drifts over seconds.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "json/JSONUtils.h"

using kovrat::Variant;
using kovrat::VariantMap;
using kovrat::VariantVector;

namespace {

VariantVector boardRecord() {
    VariantVector cells;
    unsigned seed = 20261223u;
    for (int i = 0; i < 81; ++i) {
        seed = seed * 1103515245u + 12345u;
        cells.emplace_back(VariantMap{{"TYPE", Variant(static_cast<int>((seed >> 16) % 3))},
                                      {"NUM", Variant(static_cast<int>((seed >> 8) % 8))}});
    }
    return cells;
}

void BM_WriteBoard_Ours(benchmark::State& state) {
    const VariantVector board = boardRecord();
    JSONUtils* json = JSONUtils::gI();
    for (auto _ : state) {
        std::string text = json->JSONStringFromArray(board);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteBoard_Ours)->Repetitions(9)->ReportAggregatesOnly(true);

// The same text from the same Variant record, through RapidJSON's compact writer.
void BM_WriteBoard_RapidJsonWriter(benchmark::State& state) {
    const VariantVector board = boardRecord();
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartArray();
        for (const Variant& cell : board) {
            writer.StartObject();
            for (const auto& member : cell.asMap()) {
                writer.Key(member.first.c_str(),
                           static_cast<rapidjson::SizeType>(member.first.size()));
                writer.Int(member.second.asInt());
            }
            writer.EndObject();
        }
        writer.EndArray();
        std::string text(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_WriteBoard_RapidJsonWriter)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ReadBoard_Ours(benchmark::State& state) {
    JSONUtils* json = JSONUtils::gI();
    const std::string text = json->JSONStringFromArray(boardRecord());
    for (auto _ : state) {
        Variant board = json->valueFromString(text);
        benchmark::DoNotOptimize(board);
    }
}
BENCHMARK(BM_ReadBoard_Ours)->Repetitions(9)->ReportAggregatesOnly(true);

// A bare parse into a document, then a walk that reads every number.
void BM_ReadBoard_RapidJsonBare(benchmark::State& state) {
    const std::string text = JSONUtils::gI()->JSONStringFromArray(boardRecord());
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.c_str());
        long sum = 0;
        for (const auto& cell : document.GetArray()) {
            for (const auto& member : cell.GetObject()) sum += member.value.GetInt();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadBoard_RapidJsonBare)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
