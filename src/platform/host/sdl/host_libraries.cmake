# Libraries of the SDL host, linked into the platform library.
target_link_libraries(platform PRIVATE PkgConfig::SDL2 PkgConfig::IMGUI)
target_link_libraries(platform PRIVATE ${CMAKE_DL_LIBS})  # the X error filter takes Xlib from the copy SDL loaded
