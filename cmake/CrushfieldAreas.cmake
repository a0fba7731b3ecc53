# Adds every sub-folder of the current source folder that has a CMakeLists.txt, in name
# order, except those named in CRUSHFIELD_SKIP (for partial builds).
function(crushfield_add_areas)
    file(GLOB areas LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT areas)
    foreach(area ${areas})
        if(area IN_LIST CRUSHFIELD_SKIP)
            continue()
        endif()
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
            add_subdirectory(${area})
        endif()
    endforeach()
endfunction()
