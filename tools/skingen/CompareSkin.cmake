# Runs the skin generator into a fresh folder and compares every image it writes
# with the checked-in copy, byte for byte.
# Inputs: SKINGEN (generator path), OUTPUT_DIR, REFERENCE_DIR.
file(REMOVE_RECURSE "${OUTPUT_DIR}")

execute_process(COMMAND "${SKINGEN}" "${OUTPUT_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "tarsivo_skingen failed: ${result}")
endif()

file(GLOB generated RELATIVE "${OUTPUT_DIR}" "${OUTPUT_DIR}/*.png")
if(NOT generated)
    message(FATAL_ERROR "tarsivo_skingen wrote no images into ${OUTPUT_DIR}")
endif()

set(mismatches "")
foreach(name IN LISTS generated)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files
                        "${OUTPUT_DIR}/${name}" "${REFERENCE_DIR}/${name}"
                    RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
    if(NOT differs EQUAL 0)
        list(APPEND mismatches "${name}")
    endif()
endforeach()

if(mismatches)
    message(FATAL_ERROR "Out of date in ${REFERENCE_DIR} (run tarsivo_skingen on it): ${mismatches}")
endif()
