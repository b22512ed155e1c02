pv_unit_test(unit_wininit WininitTest.cpp ${CMAKE_SOURCE_DIR}/demo/Wininit.cpp)
