# One function for each kind of thing that the project builds.

# Everything but the tests.
add_custom_target(product)

# koda_program(name sources...): a program in bin/.
function(koda_program name)
    add_executable(${name} ${ARGN})
    if(KODA_SANITIZE)
        target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tools/sanitizer_options.cpp)
    endif()
    add_dependencies(product ${name})
    install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# koda_launcher(name sources...): a program in bin/ that binds vmcore at run time, by name, and loads no library of
# ours before it: so it needs no run path, and can say why the library cannot be loaded.
function(koda_launcher name)
    koda_program(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE launcher)
    set_target_properties(${name} PROPERTIES SKIP_BUILD_RPATH ON INSTALL_RPATH "")
endfunction()

# koda_library(name sources...): a shared library in lib/.
function(koda_library name)
    add_library(${name} SHARED ${ARGN})
    target_link_options(${name} PRIVATE LINKER:-Bsymbolic-functions)
    if(NOT KODA_SANITIZE)
        target_link_options(${name} PRIVATE LINKER:-z,defs)
    endif()
    add_dependencies(product ${name})
    install(TARGETS ${name} LIBRARY DESTINATION lib)
endfunction()

# koda_native_library(name sources...): a library of native methods, which vmcore loads on request.
function(koda_native_library name)
    koda_library(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}${KODA_MODULE_SUFFIX})
    target_link_libraries(${name} PRIVATE vmcore)
endfunction()

# koda_test_library(name sources...): a native library for tests, in test-lib/, which they put on LIBPATH.
function(koda_test_library name)
    add_library(${name} SHARED ${ARGN})
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${name}${KODA_MODULE_SUFFIX}
                                             LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-lib)
    target_link_libraries(${name} PRIVATE vmcore)
endfunction()

# koda_classes(name folder sources...): assembles .kasm files into that folder of the build tree.
# They may refer to any class of the library by its short name.
set(KODA_CLASS_LIBRARY ${PROJECT_SOURCE_DIR}/platform/classes)
file(GLOB_RECURSE KODA_CLASS_LIBRARY_SOURCES CONFIGURE_DEPENDS ${KODA_CLASS_LIBRARY}/*.kasm)
function(koda_classes name folder)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
    add_custom_command(
        OUTPUT ${name}.stamp
        COMMAND kasm -d ${PROJECT_BINARY_DIR}/${folder} -I ${KODA_CLASS_LIBRARY} ${sources}
        COMMAND ${CMAKE_COMMAND} -E touch ${name}.stamp
        DEPENDS kasm ${sources} ${KODA_CLASS_LIBRARY_SOURCES}
        COMMENT "Assembling ${name}")
    add_custom_target(${name} ALL DEPENDS ${name}.stamp)
    add_dependencies(product ${name})
endfunction()

# koda_native_headers(library classes folder names...): has hdrgen write the header and the stubs of the named classes,
# which the target `classes` assembles into that folder, where the library's sources can include them.
function(koda_native_headers library classes folder)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${library}_generated)
    set(hdrgen hdrgen -classpath "${PROJECT_BINARY_DIR}/${folder}$<SEMICOLON>${PROJECT_BINARY_DIR}/classes" -d ${generated})
    list(TRANSFORM ARGN REPLACE "[./]" "_" OUTPUT_VARIABLE files)
    list(TRANSFORM files PREPEND ${generated}/)
    list(TRANSFORM files APPEND .h OUTPUT_VARIABLE headers)
    list(TRANSFORM files APPEND .stubs OUTPUT_VARIABLE stubs)
    add_custom_command(
        OUTPUT ${headers} ${stubs}
        COMMAND ${hdrgen} -lp64 ${ARGN}
        COMMAND ${hdrgen} -stubs ${ARGN}
        DEPENDS hdrgen java_classes ${classes} ${classes}.stamp ${KODA_CLASS_LIBRARY_SOURCES}
        COMMENT "Generating the headers and stubs of ${library}"
        VERBATIM)
    target_sources(${library} PRIVATE ${headers} ${stubs})
    target_include_directories(${library} PRIVATE ${generated})
endfunction()

# koda_test(name [CONCURRENT] SOURCES ... [LIBRARIES ...] [NEEDS targets...]): a GoogleTest program.
# The tsan preset runs those marked CONCURRENT. NEEDS names what the tests run or load.
function(koda_test name)
    cmake_parse_arguments(TEST "CONCURRENT" "" "SOURCES;LIBRARIES;NEEDS" ${ARGN})
    if(KODA_SANITIZE STREQUAL "thread" AND NOT TEST_CONCURRENT)
        add_executable(${name} EXCLUDE_FROM_ALL ${TEST_SOURCES})
    else()
        add_executable(${name} ${TEST_SOURCES})
        set(label $<IF:$<BOOL:${TEST_CONCURRENT}>,concurrent,serial>)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                             PROPERTIES LABELS ${label} TIMEOUT 300)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/test-bin)
    target_compile_options(${name} PRIVATE -O0)
    target_link_libraries(${name} PRIVATE ${TEST_LIBRARIES} GTest::gmock GTest::gtest_main)
    if(TEST_NEEDS)
        add_dependencies(${name} ${TEST_NEEDS})
    endif()
endfunction()
