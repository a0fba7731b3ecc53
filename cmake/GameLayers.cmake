# The game's folders are layers: each is a static library that may include only the engine
# and the layers it names. A build step reads every include of the folder and fails on any
# other, so a new loop between folders breaks the build instead of creeping in.
set(CRUSHFIELD_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckLayerIncludes.cmake)

# crushfield_game_layer(<folder> [BELOW <folder>...]): the library crushfield_<folder> over
# src/<folder>, linked to the layers below it.
function(crushfield_game_layer folder)
    cmake_parse_arguments(LAYER "" "" "BELOW" ${ARGN})
    set(target crushfield_${folder})
    add_library(${target} STATIC)
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC crushfield_engine PRIVATE crushfield_warnings nlohmann_json::nlohmann_json)
    foreach(below ${LAYER_BELOW})
        target_link_libraries(${target} PUBLIC crushfield_${below})
    endforeach()
    add_subdirectory(${folder})

    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${folder}.layer-checked)
    string(REPLACE ";" "," allowed "engine;${folder};${LAYER_BELOW}")
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DFOLDER=${folder} -DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}/${folder}
                -DALLOWED=${allowed} -DSTAMP=${stamp} -P ${CRUSHFIELD_LAYER_CHECK}
        DEPENDS ${files} ${CRUSHFIELD_LAYER_CHECK}
        COMMENT "Checking the includes of src/${folder}")
    add_custom_target(${target}_layer_check DEPENDS ${stamp})
    add_dependencies(${target} ${target}_layer_check)
endfunction()
