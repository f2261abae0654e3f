#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

// The output of a small console check program (the Windows programs run under
// Wine): one "name: PASS: ..." or "name: FAIL: ..." line per check, notes of
// what was measured, and a last line that the running script looks for.
class CheckLines
{
public:
    explicit CheckLines (const char* programName) : name (programName) {}

    bool check (bool ok, const juce::String& what)
    {
        std::printf ("%s: %s: %s\n", name, ok ? "PASS" : "FAIL", what.toRawUTF8());
        if (! ok)
            ++failures;
        return ok;
    }

    void note (const juce::String& text)
    {
        std::printf ("%s: %s\n", name, text.toRawUTF8());
    }

    // The program's exit code.
    int finish()
    {
        note (failures == 0 ? "all checks passed" : "FAILED");
        return failures == 0 ? 0 : 1;
    }

private:
    const char* name;
    int failures = 0;
};
