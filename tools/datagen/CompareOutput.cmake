# Runs the generator into a fresh folder and compares every file it writes with
# the checked-in copy, byte for byte.
file(REMOVE_RECURSE "${OUTPUT_DIR}")

execute_process(COMMAND "${GENERATOR}" "${OUTPUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "tarsivo_datagen failed: ${result}")
endif()

foreach(name DefaultEditBufferDump.syx FactoryBankImage.bin)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
        "${OUTPUT_DIR}/${name}" "${EXPECTED_DIR}/${name}"
        RESULT_VARIABLE different)
    if(NOT different EQUAL 0)
        message(FATAL_ERROR "${name} differs from resources/data/${name}; run tarsivo_datagen resources/data")
    endif()
endforeach()
