# A second copy of the VST2 library, built from the same sources with
# AddressSanitizer, and an ASan build of the entry-point driver that loads it.
juce_add_plugin(TarsivoAsan
    PRODUCT_NAME "Mopho VST"
    PLUGIN_NAME "Mopho VST"
    COMPANY_NAME "Tarsivo"
    VERSION 3.0.0
    PLUGIN_MANUFACTURER_CODE Vrqn
    PLUGIN_CODE Zxlp
    FORMATS VST
    IS_SYNTH TRUE
    NEEDS_MIDI_INPUT TRUE
    NEEDS_MIDI_OUTPUT TRUE
    VST2_CATEGORY kPlugCategSynth)

tarsivo_configure_shared_code(TarsivoAsan)
set_target_properties(TarsivoAsan_VST PROPERTIES PREFIX "")
tarsivo_vst2_version(TarsivoAsan_VST)

set(asan_flags -fsanitize=address -fno-omit-frame-pointer)
foreach(target TarsivoAsan TarsivoAsan_VST TarsivoResources_asan)
    if(TARGET ${target})
        target_compile_options(${target} PRIVATE ${asan_flags})
        target_link_options(${target} PRIVATE -fsanitize=address)
    endif()
endforeach()

add_executable(vst2_entry_check_asan "${CMAKE_SOURCE_DIR}/tests/host/vst2_entry_check.cpp")
target_include_directories(vst2_entry_check_asan PRIVATE "${CMAKE_SOURCE_DIR}/core/vst2")
target_compile_features(vst2_entry_check_asan PRIVATE cxx_std_17)
target_compile_options(vst2_entry_check_asan PRIVATE ${asan_flags})
target_link_options(vst2_entry_check_asan PRIVATE -fsanitize=address)
target_link_libraries(vst2_entry_check_asan PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(vst2_entry_check_asan TarsivoAsan_VST)

add_test(NAME vst2_entry_check_asan
    COMMAND vst2_entry_check_asan "$<GENEX_EVAL:$<TARGET_PROPERTY:TarsivoAsan_VST,JUCE_PLUGIN_ARTEFACT_FILE>>")
set_tests_properties(vst2_entry_check_asan PROPERTIES
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1"
    RUN_SERIAL TRUE)
