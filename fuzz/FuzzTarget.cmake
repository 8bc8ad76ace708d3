# What every fuzz project shares: C++17, clang, Qt Core and the sanitizer flags.
# quillory_fuzz_target(<target> <source>...): a libFuzzer executable (ASan, UBSan) whose sources
# include by path from the repository root, available as ${root}.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz target needs clang (CXX=clang++).")
endif()

find_package(Qt5 5.15 REQUIRED COMPONENTS Core)
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(quillory_fuzz_target target)
    add_executable(${target} ${ARGN})
    target_include_directories(${target} PRIVATE ${root})
    target_compile_options(${target} PRIVATE
        -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${target} PRIVATE Qt5::Core)
endfunction()
