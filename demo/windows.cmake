# The demo product's real programs: its main program and its uninstaller. A test build given
# the product's own build (PV_PRODUCT_BUILD) puts those very programs into its product.
if(PV_PRODUCT_BUILD)
  foreach(pv_demo pictavorn_main:Pictavorn pictavorn_uninstaller:Uninstal)
    string(REPLACE ":" ";" pv_demo ${pv_demo})
    list(GET pv_demo 0 pv_target)
    list(GET pv_demo 1 pv_output)
    add_executable(${pv_target} IMPORTED GLOBAL)
    set_target_properties(${pv_target} PROPERTIES
      IMPORTED_LOCATION ${PV_PRODUCT_BUILD}/${pv_output}.exe)
  endforeach()
  return()
endif()

add_executable(pictavorn_main WIN32 demo/Pictavorn.cpp demo/pictavorn.rc)
set_target_properties(pictavorn_main PROPERTIES OUTPUT_NAME Pictavorn)
target_include_directories(pictavorn_main PRIVATE ${CMAKE_SOURCE_DIR}/resources)
target_link_options(pictavorn_main PRIVATE -s)
pv_own_runtime(pictavorn_main gdi32 user32)
pv_warnings(pictavorn_main)

add_executable(pictavorn_uninstaller WIN32 demo/Uninstal.cpp demo/Wininit.cpp package/Crc32.cpp)
set_target_properties(pictavorn_uninstaller PROPERTIES OUTPUT_NAME Uninstal)
target_include_directories(pictavorn_uninstaller PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(pictavorn_uninstaller PRIVATE -fno-exceptions -fno-rtti)
target_link_options(pictavorn_uninstaller PRIVATE -s)
pv_own_runtime(pictavorn_uninstaller ole32 uuid advapi32 user32)
pv_warnings(pictavorn_uninstaller)
