# zuv_tool_plugin(<name> SOURCES ... [OWN_INTERFACE] [WEB_PANE] [PORTAL]): a tool plug-in, a Qt module
# placed in the build tree's ClassPlugIns and installed to <prefix>/ClassPlugIns. It links only
# ToolKernel; with OWN_INTERFACE it links none of it and compiles the interface's meta-object itself;
# WEB_PANE compiles in what the web-pane tools share (common/WebPaneCore), PORTAL what the classroom
# web-application tools share (common/PortalTool).
function(zuv_tool_plugin name)
    cmake_parse_arguments(P "OWN_INTERFACE;WEB_PANE;PORTAL" "" "SOURCES" ${ARGN})
    add_library(${name} MODULE ${P_SOURCES})
    zuv_target_defaults(${name})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZUV_CLASSPLUGINS_DIR})
    if(P_WEB_PANE)
        target_sources(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/common/WebPaneCore.h
                                       ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/common/WebPaneCore.cpp)
        target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/common)
    endif()
    if(P_PORTAL)
        target_sources(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/common/PortalTool.h
                                       ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/common/PortalTool.cpp)
        target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/common)
    endif()
    if(P_OWN_INTERFACE)
        target_sources(${name} PRIVATE ${ZUV_SOURCE_DIR}/src/toolkernel/IToolPlugin.h)
        target_include_directories(${name} PRIVATE ${ZUV_SOURCE_DIR}/src/toolkernel)
        target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network)
        # The copy stays the plug-in's own: only the plug-in entry points are exported.
        set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    else()
        target_link_libraries(${name} PRIVATE ToolKernel)
    endif()
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
    zuv_install(${name} DESTINATION ${ZUV_INSTALL_CLASSPLUGINS})
endfunction()
