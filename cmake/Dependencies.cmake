# Every outside library comes from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)

# Debian's cpp-httplib is a compiled library built with TLS, zlib and brotli;
# its pkg-config file carries the matching flags, so the header's classes have
# the same layout as the library's.
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(qm_httplib INTERFACE)
target_link_libraries(qm_httplib INTERFACE PkgConfig::CPP_HTTPLIB Threads::Threads)

if(QM_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(QM_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
