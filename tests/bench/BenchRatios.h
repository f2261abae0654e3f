#pragma once

// Declares two benchmarks whose times the benchmark program prints side by side
// once both have run: how many times as long as `baseline` the other one takes.
// A namespace-scope object, so that the pair is known before the run starts:
//
//   static const BenchRatio ratio ("BM_Measured", "BM_Baseline");
struct BenchRatio
{
    BenchRatio (const char* name, const char* baseline);
};
