# qor_add_test(NAME SOURCES a.cpp b.cpp LIBRARIES lib1 lib2 [TIMEOUT s])
# The program lands in <build>/tests-bin/NAME/.
# One QtTest executable per subject. Tests run headless, with Qt's runtime and
# temporary files kept inside the build tree.
function(qor_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBRARIES})
    # Each test program gets a folder of its own, so files it keeps beside itself
    # (sys.ini, language/) never meet another test's under ctest -j.
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin/${name})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(runtime ${CMAKE_BINARY_DIR}/test-runtime)
    file(MAKE_DIRECTORY ${runtime}/xdg ${runtime}/tmp)
    file(CHMOD ${runtime}/xdg PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    # A window that checks for updates on its own asks a closed local port, never
    # the name of the real server: no test depends on a name lookup (or leaves
    # the resolver's thread running at exit). Tests that need a server set their own.
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${runtime}/xdg;TMPDIR=${runtime}/tmp;QOR_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QOR_UPDATE_URL=http://127.0.0.1:9/")
endfunction()
