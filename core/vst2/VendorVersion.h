#pragma once

// Force-included into the VST2 client only. VST2 hosts read the plug-in's
// version as a plain number, and this plug-in has always answered 300 for its
// version 3.0.0; JUCE would encode 3.0.0 as 0x30000. The VST3 module keeps
// the project version "3.0.0". The wrapper's compile-time note about a
// "bugfix" digit above 9 does not apply: the number is returned as it is.
#undef JucePlugin_VersionCode
#define JucePlugin_VersionCode 300
#define JUCE_VST_RETURN_HEX_VERSION_NUMBER_DIRECTLY 1
