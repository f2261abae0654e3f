# The two deliverables: a VST3 module and a VST2 library, both built from the
# shared-code static library `Tarsivo` that juce_add_plugin creates.
#
# No VST 2.4 SDK is available, so the VST2 client builds against our own small
# interface header in core/vst2.
juce_set_vst2_sdk_path("${CMAKE_SOURCE_DIR}/core/vst2")

option(TARSIVO_COPY_PLUGINS "Install the built plug-ins into the user's plug-in folders" OFF)

juce_add_plugin(Tarsivo
    PRODUCT_NAME "Mopho VST"
    PLUGIN_NAME "Mopho VST"
    COMPANY_NAME "Tarsivo"
    DESCRIPTION "Editor and librarian for the Mopho Keyboard"
    VERSION 3.0.0
    PLUGIN_MANUFACTURER_CODE Vrqn
    PLUGIN_CODE Zxlp
    FORMATS VST3 VST
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    VST3_CATEGORIES Instrument Synth
    VST2_CATEGORY kPlugCategSynth
    COPY_PLUGIN_AFTER_BUILD ${TARSIVO_COPY_PLUGINS}
    VST3_COPY_DIR "$ENV{HOME}/.vst3"
    VST_COPY_DIR "$ENV{HOME}/.vst")

# The VST2 library is "Mopho VST.so" (Linux) and "Mopho VST.dll" (Windows):
# CMake would add its "lib" prefix on Linux and with MinGW, and hosts that list
# VST2 libraries by file name would then show "libMopho VST".
set_target_properties(Tarsivo_VST PROPERTIES PREFIX "")

# The VST2 version number that hosts read (effGetVendorVersion and the
# effect's version field): 300, as this plug-in has always reported.
function(tarsivo_vst2_version target)
    target_compile_options(${target} PRIVATE -include "${CMAKE_SOURCE_DIR}/core/vst2/VendorVersion.h")
endfunction()

tarsivo_vst2_version(Tarsivo_VST)

# VST3 carries no controller events: a host hands a plug-in its controllers,
# pitch bend and channel pressure only as changes of the parameters that the
# plug-in's MIDI mapping names. JUCE's emulation maps them to parameters of
# its own (ids after ours, not automatable) and turns each change back into
# MIDI at its sample position, so they reach the synth as in the VST2 library,
# in order with the notes. Mapping them to our own "CC# n" parameters instead
# would apply each change before the block's notes.
target_compile_definitions(Tarsivo_VST3 PRIVATE JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=1)
