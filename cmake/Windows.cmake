# The Windows programs: SETUP.EXE and the tests that run under Wine.
enable_language(RC)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -O coff")

# Small is a feature: SETUP.EXE shares disk 1 with the first volume.
set(pv_lean -ffunction-sections -fdata-sections
    "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/string-inline.h")
add_compile_options(-Os ${pv_lean})
# The portable library exists already: it gets the same, but the decoder keeps its own
# optimisation level (its speed is measured on its own).
target_compile_options(pv_portable PRIVATE ${pv_lean})
set(pv_small_portable ${PV_PORTABLE_SOURCES})
list(REMOVE_ITEM pv_small_portable package/Lzh.cpp)
set_property(SOURCE ${pv_small_portable} APPEND PROPERTY COMPILE_OPTIONS -Os)
# A program loads at its image base, so it needs no relocation table (Windows 95 ignores
# one anyway).
add_link_options(-static -Wl,--gc-sections -Wl,--disable-dynamicbase,--disable-reloc-section)
# The product's programs are optimised across their objects: the linker then keeps only the
# code that is reached, a tenth of SETUP.EXE. The test build keeps plain objects.
if(PV_THREAD_MODEL STREQUAL win32)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
  set_property(TARGET pv_portable PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
endif()
# The same sources give the same bytes: no link time in the PE header, no build path.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_link_options(-Wl,--no-insert-timestamp)
# The decoder is compiled with its own flags, as the i686 benchmark measures it, and so is the
# unpacking step, which compiles the decoder's loop with its block procedures. The
# cross-object optimisation keeps each object's flags.
set_source_files_properties(package/Lzh.cpp package/Unpack.cpp
                            PROPERTIES COMPILE_OPTIONS "${PV_DECODER_FLAGS}")

# The product's programs bring their own start-up and the little of a C runtime they need
# (setup/Runtime.cpp), over kernel32: Windows 95 as it comes has no MSVCRT.DLL. The compiler's
# crtbegin.o and crtend.o stay, first and last, as they open and close the unwind tables.
# Nothing links the C runtime's import library, so a new use of it fails the link.
foreach(pv_crt crtbegin crtend)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${pv_crt}.o
                  OUTPUT_VARIABLE pv_${pv_crt} OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set_source_files_properties(setup/Runtime.cpp PROPERTIES COMPILE_OPTIONS
  "-fno-lto;-fno-builtin;-fno-tree-loop-distribute-patterns;-fno-exceptions;\
-fno-asynchronous-unwind-tables")
# pv_own_runtime(TARGET LIBRARY...): TARGET starts in the runtime above; mingwex gives floor
# and fmod, which need nothing else.
function(pv_own_runtime target)
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/setup/Runtime.cpp)
  target_link_options(${target} PRIVATE -nostartfiles -nodefaultlibs ${pv_crtbegin})
  target_link_libraries(${target} PRIVATE ${ARGN} stdc++ mingwex gcc gcc_eh kernel32
                        ${pv_crtend})
endfunction()

# Each subsystem lists its own sources.
add_library(pv_setup STATIC)
foreach(subsystem setup screens package shell)
  include(${subsystem}/sources.cmake)
endforeach()
target_link_libraries(pv_setup PUBLIC pv_portable ole32 uuid shell32 advapi32 gdi32 user32)
pv_warnings(pv_setup)

# One executable per resource set: the product's, and two that lack a template, for the
# end-to-end tests of the sequence's decision table. A test build given the product's own
# build (PV_PRODUCT_BUILD, the same i686 code) tests those very programs instead of its own.
set(PV_PRODUCT_BUILD "" CACHE PATH "The product's build, whose SETUP.EXE programs the tests use")
function(pv_setup_exe name output)
  if(PV_PRODUCT_BUILD)
    add_executable(${name} IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${PV_PRODUCT_BUILD}/${output}.exe)
    return()
  endif()
  add_executable(${name} WIN32 setup/Main.cpp setup/LibraryErrors.cpp resources/setup.rc)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/resources)
  target_link_libraries(${name} PRIVATE pv_setup)
  # The link map tells what each object and library member adds to the program's size.
  target_link_options(${name} PRIVATE -s -Wl,-Map,${output}.map)
  pv_warnings(${name})
  # The test build's posix threads (winpthreads) need the C runtime DLL; the product's win32
  # thread model needs kernel32 only.
  if(PV_THREAD_MODEL STREQUAL win32)
    pv_own_runtime(${name} pv_setup ole32 uuid shell32 advapi32 gdi32 user32)
  endif()
endfunction()
pv_setup_exe(setup SETUP)
pv_setup_exe(setup_without_license SETUP-NOLICENSE)
pv_setup_exe(setup_without_main SETUP-NOMAIN)
if(NOT PV_PRODUCT_BUILD)
  target_compile_definitions(setup_without_license PRIVATE PV_WITHOUT_LICENSE)
  target_compile_definitions(setup_without_main PRIVATE PV_WITHOUT_MAIN)
endif()
set_source_files_properties(resources/setup.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_SOURCE_DIR}/resources/logo.bmp;${CMAKE_SOURCE_DIR}/resources/setup.ico")

include(demo/windows.cmake)

# The tests need GoogleTest, which needs the posix thread model.
if(PV_THREAD_MODEL STREQUAL posix)
  add_subdirectory(tests/wine)
endif()
