# Compiler settings and the shape of the build tree, which is also the shape of the installed tree.

if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE Release)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_DEBUG "-Og -g")
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers)
# Words of the Java heap and stacks are viewed as whatever type the bytecode says.
add_compile_options(-fno-strict-aliasing -ffp-contract=off -fno-semantic-interposition)

set(KODA_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them")
if(KODA_SANITIZE)
    add_compile_options(-fsanitize=${KODA_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer -g1)
    add_link_options(-fsanitize=${KODA_SANITIZE})
    # The collector scans the real stack, so no frame may be moved off it.
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:--param=asan-use-after-return=0>
                        $<$<CXX_COMPILER_ID:Clang>:-fsanitize-address-use-after-return=never>)
endif()

# Debug builds of vmcore and of the native libraries carry this in their names.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(KODA_MODULE_SUFFIX "_g")
endif()
add_compile_definitions(KODA_MODULE_SUFFIX="${KODA_MODULE_SUFFIX}")

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN/../lib")

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
