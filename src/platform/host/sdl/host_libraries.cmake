# Libraries of the SDL host, linked into the platform library.
target_link_libraries(platform PRIVATE PkgConfig::SDL2 PkgConfig::IMGUI)
