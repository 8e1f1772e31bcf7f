# Rules shared by the whiteboard core libraries: plain C++20 without Qt, position-independent
# static libraries with hidden symbols, linked into SketchSdk and straight into the tests.
function(sketch_core_library name)
    cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${S_SOURCES})
    zuv_target_defaults(${name})
    set_target_properties(${name} PROPERTIES
        AUTOMOC OFF AUTORCC OFF AUTOUIC OFF
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src/sketch)
    if(S_LIBS)
        target_link_libraries(${name} PUBLIC ${S_LIBS})
    endif()
endfunction()
