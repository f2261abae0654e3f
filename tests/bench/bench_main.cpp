/*
 * Runs the registered Google Benchmark benchmarks. When the output format is console, it reports
 * them through a console reporter that also records each benchmark's time in nanoseconds and, at
 * the end, prints a ratio line for each pair declared with BenchRatio. BenchRatio objects append
 * to pairs() during static initialisation, before main runs, and Finalize reads that list after
 * every benchmark has finished. Any other format uses the library's default reporter, so no ratios
 * are printed.
 */
#include <benchmark/benchmark.h>

#include "bench/BenchRatios.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
    struct Pair
    {
        std::string name, baseline;
    };

    // A function-local static is constructed on first use, so a BenchRatio in another file, built
    // during static initialisation, never finds the vector unconstructed.
    std::vector<Pair>& pairs()
    {
        static std::vector<Pair> registered;
        return registered;
    }

    // The usual console table, then a line for each declared pair whose two
    // benchmarks ran (a filter may leave one out).
    class RatioReporter final : public benchmark::ConsoleReporter
    {
    public:
        // Colour is used only when stdout is a terminal, so piped output carries no escape codes.
        RatioReporter() : ConsoleReporter (isatty (fileno (stdout)) ? OO_Color : OO_None) {}

        void ReportRuns (const std::vector<Run>& runs) override
        {
            // Aggregate rows such as means are skipped and so are failed runs. A later run with
            // the same name overwrites the earlier one. As an example, 2.5 in kMillisecond becomes
            // 2.5 * 1e9 / 1e3 = 2.5e6 ns.
            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                    nanoseconds[run.benchmark_name()] = run.GetAdjustedRealTime() * 1e9
                                                        / benchmark::GetTimeUnitMultiplier (run.time_unit);

            ConsoleReporter::ReportRuns (runs);
        }

        void Finalize() override
        {
            for (const auto& p : pairs())
            {
                const auto measured = nanoseconds.find (p.name);
                const auto baseline = nanoseconds.find (p.baseline);

                // A zero baseline is skipped so the division cannot happen.
                if (measured == nanoseconds.end() || baseline == nanoseconds.end() || baseline->second <= 0)
                    continue;

                char line[512];
                // Times of 300 ns against 100 ns print "A / B = 3.00 (300.0 ns / 100.0 ns)". A
                // longer line is cut at 511 characters.
                std::snprintf (line, sizeof (line), "%s / %s = %.2f (%.1f ns / %.1f ns)\n", p.name.c_str(),
                               p.baseline.c_str(), measured->second / baseline->second, measured->second, baseline->second);
                GetOutputStream() << line;
            }

            ConsoleReporter::Finalize();
        }

    private:
        std::map<std::string, double> nanoseconds;   // the last run of each benchmark
    };
}

BenchRatio::BenchRatio (const char* name, const char* baseline)
{
    pairs().push_back ({ name, baseline });
}

int main (int argc, char** argv)
{
    // Another output format asked for: the library's own reporter, no ratios.
    bool console = true;
    // argv is scanned before Initialize, which removes the flags it recognises. 19 is the length
    // of "--benchmark_format=". Once any non-console format is seen, console stays false.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], "--benchmark_format=", 19) == 0 && std::strcmp (argv[i] + 19, "console") != 0)
            console = false;

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    if (console)
    {
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
    }
    else
    {
        benchmark::RunSpecifiedBenchmarks();
    }

    benchmark::Shutdown();
    return 0;
}
