target_sources(pv_setup PRIVATE
  setup/Ask.cpp
  setup/Config.cpp
  setup/ConfigBlock.cpp
  setup/FileIo.cpp
  setup/Paths.cpp
  setup/Registry.cpp
  setup/RunState.cpp
  setup/Setup.cpp)
