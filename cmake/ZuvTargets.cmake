# Shared build rules of the ZUVMeeting tree.

# Build tree = install tree: <prefix>/bin, lib, Resources, ClassPlugIns, MeetingPlugIns,
# so "<app>/../Resources/..." resolves in both. Tests sit in testbin/, one level down too.
set(ZUV_SOURCE_DIR ${CMAKE_SOURCE_DIR})
set(ZUV_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(ZUV_LIB_DIR ${CMAKE_BINARY_DIR}/lib)
set(ZUV_TESTBIN_DIR ${CMAKE_BINARY_DIR}/testbin)
set(ZUV_RESOURCES_DIR ${CMAKE_BINARY_DIR}/Resources)
set(ZUV_CLASSPLUGINS_DIR ${CMAKE_BINARY_DIR}/ClassPlugIns)
set(ZUV_MEETINGPLUGINS_DIR ${CMAKE_BINARY_DIR}/MeetingPlugIns)
set(ZUV_SERVICE_STATE_DIR ${CMAKE_BINARY_DIR}/meeting-service)
set(ZUV_ROAD_PROCESSORS 3 CACHE STRING "cores a road test counts for in a parallel ctest run")
file(MAKE_DIRECTORY ${ZUV_RESOURCES_DIR} ${ZUV_CLASSPLUGINS_DIR} ${ZUV_MEETINGPLUGINS_DIR})

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${ZUV_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${ZUV_LIB_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${ZUV_LIB_DIR})
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

set(ZUV_INSTALL_RESOURCES Resources)
set(ZUV_INSTALL_CLASSPLUGINS ClassPlugIns)
set(ZUV_INSTALL_MEETINGPLUGINS MeetingPlugIns)

if(ZUV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(ZUV_TSAN)
    if(ZUV_SANITIZE)
        message(FATAL_ERROR "ZUV_TSAN and ZUV_SANITIZE cannot share a build tree")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

# Adds every directory below <root> that holds a CMakeLists.txt, in sorted order.
function(zuv_add_all_subdirectories root)
    file(GLOB_RECURSE lists LIST_DIRECTORIES false RELATIVE ${CMAKE_SOURCE_DIR}
         CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/*/CMakeLists.txt)
    list(SORT lists)
    foreach(list_file IN LISTS lists)
        get_filename_component(dir ${list_file} DIRECTORY)
        add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
    endforeach()
endfunction()

# Compile options and Qt code generation for a target of our own.
function(zuv_target_defaults target)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_compile_features(${target} INTERFACE cxx_std_20)
        return()
    endif()
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>
        $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:${ZUV_WERROR}>>:-Werror>)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC ON)
endfunction()

# zuv_add_test(NAME n LABELS l... SOURCES s... [LIBS l...] [SERVICE] [SANITIZE] [TSAN]
#              [TIMEOUT sec] [ENVIRONMENT K=V...] [ARGS a...])
# One ctest test per executable; SERVICE needs the shared local meeting service;
# SANITIZE puts the test into the ASan+UBSan run, TSAN into the ThreadSanitizer run (tests of
# code with threads of its own). Each test runs with HOME and XDG folders
# of its own under test-tmp/<name> (scripts/test-isolate).
function(zuv_add_test)
    cmake_parse_arguments(T "SERVICE;SANITIZE;TSAN" "NAME;TIMEOUT" "LABELS;SOURCES;LIBS;ENVIRONMENT;ARGS" ${ARGN})
    if(NOT T_NAME OR NOT T_SOURCES OR NOT T_LABELS)
        message(FATAL_ERROR "zuv_add_test needs NAME, LABELS and SOURCES")
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    zuv_target_defaults(${T_NAME})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    set(has_main FALSE)
    foreach(lib IN LISTS T_LIBS)
        if(lib MATCHES "gtest_main|gmock_main|zuv_test_main")
            set(has_main TRUE)
        endif()
    endforeach()
    if(NOT has_main)
        target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
    endif()
    target_compile_definitions(${T_NAME} PRIVATE
        ZUV_SOURCE_DIR="${ZUV_SOURCE_DIR}" ZUV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZUV_TESTBIN_DIR})
    add_test(NAME ${T_NAME}
        COMMAND ${ZUV_SOURCE_DIR}/scripts/test-isolate ${CMAKE_BINARY_DIR}/test-tmp/${T_NAME}
                $<TARGET_FILE:${T_NAME}> ${T_ARGS}
        WORKING_DIRECTORY ${ZUV_TESTBIN_DIR})
    set(labels ${T_LABELS})
    if(T_SANITIZE)
        list(APPEND labels asan)
        add_dependencies(zuv_asan_tests ${T_NAME})
    endif()
    if(T_TSAN)
        list(APPEND labels tsan)
        add_dependencies(zuv_tsan_tests ${T_NAME})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(env ${T_ENVIRONMENT})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
    if(T_SERVICE AND "road" IN_LIST labels)
        # Two whole clients with their web pages, media and the service: ctest counts a road as the
        # cores it keeps busy, so a run never starts more roads at once than the machine can drive.
        set_tests_properties(${T_NAME} PROPERTIES PROCESSORS ${ZUV_ROAD_PROCESSORS})
    endif()
    if(T_SERVICE)
        list(APPEND env "ZUV_TEST_SERVICE_INFO=${ZUV_SERVICE_STATE_DIR}/info.json"
                        "ZUV_CA_FILE=${ZUV_SERVICE_STATE_DIR}/ca.pem")
        set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED meeting_service)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}")
endfunction()

# zuv_install(<target> [DESTINATION dir]): executables go to bin/, shared libraries to lib/,
# plug-ins to the folder given (ClassPlugIns or MeetingPlugIns).
function(zuv_install target)
    cmake_parse_arguments(I "" "DESTINATION" "" ${ARGN})
    get_target_property(type ${target} TYPE)
    if(I_DESTINATION)
        set(dest ${I_DESTINATION})
    elseif(type STREQUAL "EXECUTABLE")
        set(dest bin)
    elseif(type STREQUAL "SHARED_LIBRARY")
        set(dest lib)
    else()
        message(FATAL_ERROR "zuv_install(${target}): give DESTINATION for a ${type}")
    endif()
    install(TARGETS ${target} RUNTIME DESTINATION ${dest} LIBRARY DESTINATION ${dest})
endfunction()

# zuv_add_run_target(<name> <folder>...): what `make run` builds, the application with everything
# it, the local meeting service and the transcoder start or load at run time and nothing of the
# tests or benchmarks: the executables, shared libraries and files (custom targets in ALL) below
# the folders given (relative to the tree), and the plug-ins placed in ClassPlugIns/ or
# MeetingPlugIns/. Static libraries come with whatever links them.
function(zuv_add_run_target name)
    if(NOT ARGN)
        message(FATAL_ERROR "zuv_add_run_target(${name}) needs the folders whose targets it builds")
    endif()
    set(roots)
    foreach(folder IN LISTS ARGN)
        list(APPEND roots "^${CMAKE_SOURCE_DIR}/${folder}(/|$)")
    endforeach()
    list(JOIN roots "|" roots)
    set(dirs ${CMAKE_SOURCE_DIR})
    set(picked)
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
        list(APPEND dirs ${subdirs})
        get_property(source DIRECTORY ${dir} PROPERTY SOURCE_DIR)
        if(NOT source MATCHES "${roots}")
            continue()
        endif()
        get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
            if(excluded)
                continue()
            endif()
            if(type STREQUAL "MODULE_LIBRARY")
                get_target_property(out ${target} LIBRARY_OUTPUT_DIRECTORY)
                if(out STREQUAL ZUV_CLASSPLUGINS_DIR OR out STREQUAL ZUV_MEETINGPLUGINS_DIR)
                    list(APPEND picked ${target})
                endif()
            elseif(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|UTILITY)$")
                list(APPEND picked ${target})
            endif()
        endforeach()
    endwhile()
    add_custom_target(${name})
    if(picked)
        add_dependencies(${name} ${picked})
    endif()
    message(STATUS "${name} builds: ${picked}")
endfunction()
