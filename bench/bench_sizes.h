#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace bench {

// Registers of these sizes, and of 1,000,000 drafts as well when
// VELMORA_BENCH_MILLION is set: filling and indexing that many takes a
// minute, which a routine run does without.
inline void register_sizes(benchmark::internal::Benchmark* b, std::initializer_list<std::int64_t> small)
{
    for (std::int64_t n : small)
        b->Arg(n);
    if (const char* million = std::getenv("VELMORA_BENCH_MILLION"); million && *million && *million != '0')
        b->Arg(1000000);
}

}  // namespace bench
