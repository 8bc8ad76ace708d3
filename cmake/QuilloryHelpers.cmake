# quillory_library(<name> DIRS <dir>... [FILES <file>...] [EXCLUDE <file>...] DEPS <target>...)
# One static library made of every source in the named folders (main.cpp excluded), plus FILES and
# less EXCLUDE (paths from the repository root), so that a folder's file can sit in a lower library.
# A folder with no code yet gives an interface library, so dependants link already.
function(quillory_library name)
    cmake_parse_arguments(Q "" "" "DIRS;FILES;EXCLUDE;DEPS" ${ARGN})
    set(files)
    foreach(dir IN LISTS Q_DIRS)
        file(GLOB found CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
        list(APPEND files ${found})
    endforeach()
    foreach(file IN LISTS Q_FILES)
        list(APPEND files ${CMAKE_SOURCE_DIR}/${file})
    endforeach()
    foreach(file IN LISTS Q_EXCLUDE)
        list(REMOVE_ITEM files ${CMAKE_SOURCE_DIR}/${file})
    endforeach()
    list(FILTER files EXCLUDE REGEX "/main\\.cpp$")
    set(compiled ${files})
    list(FILTER compiled INCLUDE REGEX "\\.(cpp|qrc)$")
    if(compiled)
        add_library(${name} STATIC ${files})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${Q_DEPS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${Q_DEPS})
    endif()
endfunction()

# quillory_test(<name> SOURCES <file>... LIBS <target>... [GUI] [WEBENGINE] [XSCREEN] [TIMEOUT s] [LABELS l...])
# A Qt Test executable under CTest, run once under its own name (see quillory_test_run).
function(quillory_test name)
    cmake_parse_arguments(Q "GUI;WEBENGINE;XSCREEN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${Q_SOURCES})
    target_link_libraries(${name} PRIVATE Qt5::Test ${Q_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    # The shared wait of tests/TestWait.h, also as the bound of a plain QTRY_* in every source.
    target_compile_options(${name} PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/TestWait.h")
    set(kind)
    if(Q_WEBENGINE)
        set(kind WEBENGINE)
    elseif(Q_XSCREEN)
        set(kind XSCREEN)
    endif()
    quillory_test_run(${name} PROGRAM ${name} ${kind} TIMEOUT "${Q_TIMEOUT}" LABELS ${Q_LABELS})
endfunction()

# quillory_test_run(<test> PROGRAM <target> [WEBENGINE] [XSCREEN] [SCREEN <w>x<h>] [TIMEOUT s]
#                   [ARGS <arg>...] [LABELS l...])
# One CTest test that runs the test program <target> (with ARGS, e.g. the test functions to run).
# Plain and GUI tests run offscreen; WEBENGINE tests (the engine needs an X server) and XSCREEN
# tests (they read their windows back from the screen) each run on an X server of their own (of
# SCREEN's size when given), so that no other test's window lies over theirs or takes their focus,
# and they run beside each other.
function(quillory_test_run test)
    cmake_parse_arguments(Q "WEBENGINE;XSCREEN" "PROGRAM;SCREEN;TIMEOUT" "ARGS;LABELS" ${ARGN})
    if(NOT Q_PROGRAM OR Q_UNPARSED_ARGUMENTS OR (Q_SCREEN AND NOT (Q_WEBENGINE OR Q_XSCREEN)))
        message(FATAL_ERROR "quillory_test_run(${test}): needs PROGRAM, knows no '${Q_UNPARSED_ARGUMENTS}', "
            "and a SCREEN only for a WEBENGINE or XSCREEN test")
    endif()
    if(Q_WEBENGINE OR Q_XSCREEN)
        set(server ${CMAKE_SOURCE_DIR}/tests/own-xserver)
        if(Q_SCREEN)
            list(APPEND server --screen ${Q_SCREEN})
        endif()
        add_test(NAME ${test} COMMAND ${server} $<TARGET_FILE:${Q_PROGRAM}> ${Q_ARGS})
    else()
        add_test(NAME ${test} COMMAND ${Q_PROGRAM} ${Q_ARGS})
    endif()
    # A home and a working folder of each test's own in the build folder: the settings, caches and
    # browser profile that a test keeps under the home (its XDG config, data and cache folders too,
    # wherever the outer environment puts them), and the client's setting.ini and update.ini that
    # sit in the working folder, are its own while other tests (another run of the same program
    # among them), or another build's, run at the same time.
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${test})
    set(work ${CMAKE_CURRENT_BINARY_DIR}/work/${test})
    file(MAKE_DIRECTORY ${home} ${work})
    set(env "QT_LOGGING_RULES=qt.qpa.*=false" "HOME=${home}" "XDG_CONFIG_HOME=${home}/.config"
        "XDG_DATA_HOME=${home}/.local/share" "XDG_CACHE_HOME=${home}/.cache")
    if(Q_WEBENGINE)
        list(APPEND env "QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox" "QTWEBENGINE_DISABLE_SANDBOX=1")
        set_property(TEST ${test} APPEND PROPERTY LABELS webengine)
    elseif(Q_XSCREEN)
        list(APPEND env "QT_QPA_PLATFORM=xcb")
        set_property(TEST ${test} APPEND PROPERTY LABELS xscreen)
    else()
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(NOT Q_TIMEOUT)
        set(Q_TIMEOUT 120)
    endif()
    if(QUILLORY_SANITIZE)
        # AddressSanitizer and UBSan make the code about three times slower.
        math(EXPR Q_TIMEOUT "${Q_TIMEOUT} * 3")
    endif()
    # Qt Test ends a test function after 5 minutes on its own; the program's limit is the bound.
    math(EXPR function_timeout "${Q_TIMEOUT} * 1000")
    list(APPEND env "QTEST_FUNCTION_TIMEOUT=${function_timeout}")
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${Q_TIMEOUT}
        WORKING_DIRECTORY ${work})
    if(Q_LABELS)
        set_property(TEST ${test} APPEND PROPERTY LABELS ${Q_LABELS})
    endif()
endfunction()

# quillory_bench(<name> SOURCES <file>... LIBS <target>...)
# A benchmark executable; scripts/bench runs every one and prints its figures.
function(quillory_bench name)
    cmake_parse_arguments(Q "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${Q_SOURCES})
    target_link_libraries(${name} PRIVATE ${Q_LIBS})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
    set_property(GLOBAL APPEND PROPERTY QUILLORY_BENCHES ${name})
endfunction()
